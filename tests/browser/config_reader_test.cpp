/*
 * Checks how answers in the UEFI configuration text format become bytes, both when asked by offset
 * and width and when asked by name. Each answer is plain text built in the test, so no engine or
 * driver is involved.
 */
#include "browser/config_reader.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace parlen {
namespace {

const std::u16string kHeader = u"GUID=00&NAME=0041&PATH=7fff0400";

TEST(ConfigReaderTest, DecodesBlocksIntoTheRequestedWindow) {
  const struct {
    std::u16string blocks;
    Bytes data;
    // False when the blocks leave part of the window uncovered: a lone byte at offset 3 gives {0,
    // 9, 0}. A VALUE shorter than its WIDTH still counts as full cover.
    bool exact;
  } cases[] = {
      {u"&OFFSET=2&WIDTH=3&VALUE=123456", {0x56, 0x34, 0x12}, true},
      {u"&OFFSET=0002&WIDTH=0003&VALUE=1", {1, 0, 0}, true},
      {u"&OFFSET=4&WIDTH=1&VALUE=aa&OFFSET=2&WIDTH=2&VALUE=0001", {1, 0, 0xAA}, true},
      {u"&OFFSET=0&WIDTH=8&VALUE=0706050403020100", {2, 3, 4}, true},
      {u"&OFFSET=3&WIDTH=1&VALUE=09", {0, 9, 0}, false},
      {u"&OFFSET=2&WIDTH=3&VALUE=01&" + kHeader + u"&ALTCFG=0000&OFFSET=2&WIDTH=1&VALUE=ff",
       {1, 0, 0},
       true},
  };
  // The window is offsets 2 to 4. VALUE has its highest byte first, so 123456 comes out as 56 34
  // 12. Blocks after a second header are alternatives and must not replace the 01 already read.
  for (const auto& c : cases) {
    SCOPED_TRACE(UnicodeToAscii(c.blocks));
    const auto value = DecodeBlockResponse(kHeader + c.blocks, 2, 3);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->data, c.data);
    EXPECT_EQ(value->exact, c.exact);
  }
}

// One bad block spoils the whole answer, even after a good one. VALUE=100 does not fit one byte,
// and OFFSET=100000000 needs 33 bits.
TEST(ConfigReaderTest, RefusesAMalformedAnswerWhole) {
  const std::u16string good = u"&OFFSET=0&WIDTH=1&VALUE=01";
  for (const std::u16string& answer : {
           u"GUID=00&NAME=0041" + good,
           good,
           kHeader,
           kHeader + u"&OFFSET=0&WIDTH=1&VALUE=",
           kHeader + u"&OFFSET=0&WIDTH=1&VALUE=100",
           kHeader + u"&OFFSET=100000000&WIDTH=1&VALUE=01",
           kHeader + good + u"&OFFSET=1&WIDTH=1&VALUE=0x",
           kHeader + good + u"&OFFSET=1&VALUE=01",
       }) {
    EXPECT_FALSE(DecodeBlockResponse(answer, 0, 2)) << UnicodeToAscii(answer);
  }
}

TEST(ConfigReaderTest, FindsANamedValueByItsWholeName) {
  const std::u16string answer = kHeader + u"&MaxSpeed=ff&Speed=0102&Label=00410042";
  EXPECT_EQ(DecodeNamedResponse(answer, u"Speed", 2)->data, (Bytes{2, 1}));
  // Each four digits form one little-endian 16-bit unit, and zeros fill the rest of the 10 bytes.
  EXPECT_EQ(DecodeNamedResponse(answer, u"Label", 10)->data,
            (Bytes{'A', 0, 'B', 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(DecodeNamedResponse(answer, u"Max", 2));
  // A two-byte value is refused, not cut, when one byte is asked for.
  EXPECT_FALSE(DecodeNamedResponse(answer, u"Speed", 1));
}

}  // namespace
}  // namespace parlen
