/*
 * Compares the cells that the text screen holds in memory with what the host core's simulated
 * console shows or has been sent. Tests write through WriteScreenString or WritePostMessage, and a
 * flush or ShowPostConsole then carries the cells across. The screen and the PostConsole state are
 * reached through free functions, not through the fixture, so its constructor sets the size and
 * mode and clears the cells before each test.
 */
#include <gtest/gtest.h>

#include <random>

#include "graphics/console/post_console.h"
#include "graphics/console/text_screen.h"
#include "host/core.h"
#include "platform/firmware_font.h"
#include "platform/print.h"

namespace parlen {
namespace {

class ConsoleTest : public testing::Test {
 protected:
  // Members are built before this body runs, so the host core exists by the time the mode is set.
  ConsoleTest() {
    SetTextScreenSize({80, 25});
    SetTextMode();
    ClearScreen(kNormalText);
  }

  // What a flush of the whole screen sends.
  std::u16string Flush() {
    const size_t before = console_.transcript().size();
    MarkRowsDirty(0, 24);
    FlushTextScreen();
    return console_.transcript().substr(before);
  }

  static void PrintNumbers(int count) {
    for (int i = 1; i <= count; ++i) WritePostMessage(UnicodeSPrint(u"%d", i), MessageMode::kLine);
  }

  host::Core core_;
  // Refers into core_, which therefore has to stay declared above it.
  host::TextScreen& console_ = core_.text_screen();
};

TEST_F(ConsoleTest, TheConsoleFollowsRandomWrites) {
  std::mt19937 random(1);
  for (int round = 0; round < 300; ++round) {
    std::u16string text(1 + random() % (round % 2 ? 3 : 100), u' ');
    for (char16_t& c : text) c = u"ab中"[random() % 3];
    WriteScreenString(random() % 80, 22 + random() % 3, text, random() % 8 ? 0x07 : 0x1F);
    Flush();
    // Flush marks all rows dirty again, so an empty result shows that unchanged cells are left out
    // by comparison.
    ASSERT_EQ(Flush(), u"");

    for (size_t row = 22; row < 25; ++row) {
      // The last cells of a row may hold half a glyph, and the very last is never written.
      for (size_t column = 0; column < 78;) {
        const TextCell cell = GetScreenCell(column, row);
        ASSERT_EQ(console_.At(column, row).character, cell.character) << round << ' ' << column;
        ASSERT_EQ(console_.At(column, row).attribute, cell.attribute) << round << ' ' << column;
        column += IsWideGlyph(cell.character) ? 2 : 1;
      }
    }
    // Writes go to rows 22 to 24 only, so text in row 21 could only have been moved up.
    ASSERT_EQ(console_.Line(21), u"") << "the console has scrolled";
  }
}

TEST_F(ConsoleTest, OnlyLongUnchangedStretchesAreLeftOut) {
  WriteScreenString(0, 3, std::u16string(60, u'-'), 0x1F);
  WriteScreenString(0, 4, u"0123456789", 0x1F);
  Flush();
  WriteScreenString(30, 3, u"x", kKeepAttribute);
  EXPECT_EQ(Flush(), u"x");
  // One cell differs here too, but the unchanged runs of five and four beside it are sent again.
  WriteScreenString(5, 4, u"x", kKeepAttribute);
  EXPECT_EQ(Flush(), u"01234x6789");

  ClearScreen(kNormalText);
  WriteScreenString(0, 4, u"01234x6789", 0x1F);
  EXPECT_EQ(Flush(), u"01234x6789") << "the same text again, after the console was cleared";
}

TEST_F(ConsoleTest, ColourSequencesStartFromTheGivenAttribute) {
  WriteScreenString(0, 0, u"a\x1b[1;31;40mb\x1b[44mc\x1b{p9#\x1b[md", 0x07);
  // The c is 0x17 and not 0x1C: each sequence starts over from 0x07 and drops the earlier bright
  // red.
  const TextCell expected[] = {{u'a', 0x07}, {u'b', 0x0C}, {u'c', 0x17}, {u'd', 0x07}};
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(GetScreenCell(i, 0), expected[i]) << i;
}

TEST_F(ConsoleTest, MessagesBreakWrapAndContinue) {
  ShowPostConsole(0);
  WritePostMessage(u"one\r\ntwo\nabc\rX", MessageMode::kLine);
  WritePostMessage(u"ab", MessageMode::kInline);
  WritePostMessage(u"cd", MessageMode::kInline);
  WritePostMessage(u"\x1b[1;31;40m" + std::u16string(77, u'-'), MessageMode::kLine);
  // After "abcd", 76 of the 77 dashes fill the 80 columns and the last one wraps.
  EXPECT_TRUE(
      console_.Text().starts_with(u"one\ntwo\nXbc\nabcd" + std::u16string(76, u'-') + u"\n-\n"));
  EXPECT_EQ(PostConsole().cursor_row, 5u);
}

TEST_F(ConsoleTest, AMessageFromRightOfTheAreaStartsOnTheNextLine) {
  SetTextScreenSize({128, 40});
  PostConsole().cursor_column = 100;
  PostConsole().cursor_row = 3;
  WritePostMessage(u"abc", MessageMode::kLine);
  EXPECT_EQ(std::u16string({GetScreenCell(0, 4).character, GetScreenCell(1, 4).character,
                            GetScreenCell(2, 4).character}),
            u"abc");
  EXPECT_EQ(GetScreenCell(100, 3).character, u' ');
  EXPECT_EQ(PostConsole().cursor_row, 5u);
}

TEST_F(ConsoleTest, TheAreaScrollsBelowItsReservedRows) {
  PrintNumbers(30);
  EXPECT_EQ(console_.transcript(), u"");
  ShowPostConsole(5);
  // Rows 5 to 24 hold 20 lines, so of 30 numbers the first ten are gone.
  EXPECT_EQ(console_.Line(4) + u"|" + console_.Line(5) + u"|" + console_.Line(24), u"|11|30");
  WritePostMessage(u"31\n32", MessageMode::kLine);
  EXPECT_EQ(console_.Line(4) + u"|" + console_.Line(5) + u"|" + console_.Line(24), u"|13|32");
}

TEST_F(ConsoleTest, EarlyLinesSurviveAnyNumberOfReservedRows) {
  // 99 is more than the 25 rows there are, and the last line must still show in row 24.
  for (const auto& [reserved, last_line_row] : {std::pair(0, 2), {1, 3}, {99, 24}}) {
    PostConsole() = {};
    ClearScreen(kNormalText);
    PrintNumbers(3);
    ShowPostConsole(reserved);
    EXPECT_EQ(console_.Line(last_line_row), u"3") << reserved;
    EXPECT_EQ(console_.Line(0), reserved == 0 ? u"1" : u"") << reserved;
  }
}

}  // namespace
}  // namespace parlen
