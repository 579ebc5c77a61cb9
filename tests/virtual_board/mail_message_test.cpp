/*
 * Checks the composing of a mail message: Base64, the tests for addresses and header texts, the
 * date, the message id and the finished message with its text and attachment. Base64 is checked
 * against fixed strings first, and later tests use it to build the encoded parts they search for.
 * Those searches rest on exact line ends, since a mail's lines end in CR LF.
 */
#include "virtual_board/mail_message.h"

#include <gtest/gtest.h>

#include <regex>

namespace parlen::virtual_board {
namespace {

// The span only borrows the characters, so the text must outlive its use.
std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(MailMessageTest, Base64OfTheStandardsExamples) {
  const std::pair<std::string_view, std::string_view> cases[] = {{"", ""},
                                                                 {"f", "Zg=="},
                                                                 {"fo", "Zm8="},
                                                                 {"foo", "Zm9v"},
                                                                 {"foob", "Zm9vYg=="},
                                                                 {"fooba", "Zm9vYmE="},
                                                                 {"foobar", "Zm9vYmFy"},
                                                                 {"\xff\xfe", "//4="}};
  // The lengths 1 to 6 go through each padding twice. The bytes FF FE give the sextets 63, 63 and
  // 56, which reach the alphabet's last character and would go wrong with signed chars.
  for (const auto& [bytes, text] : cases) EXPECT_EQ(Base64(Bytes(bytes)), text);
}

TEST(MailMessageTest, OnlyPlainAddressesAndHeaders) {
  EXPECT_TRUE(IsPlainAddress("ann@example.org"));
  // A line break or an angle bracket would end the address within its mail command and let the
  // rest be read as something else.
  for (const std::string_view address :
       {"", "ann", "@example.org", "ann@", "ann@example.org>\r\nRCPT TO:<x@y>", "a b@c", "a<b@c",
        "a\"b@c"}) {
    EXPECT_FALSE(IsPlainAddress(address)) << address;
  }
  EXPECT_TRUE(IsHeaderText("$Z-990$ Fan stops"));
  EXPECT_TRUE(IsHeaderText("$Z-990$ K\xC3\xBChler"));
  // A line break would start a new header. The last two are not UTF-8: a lone FC byte, and a
  // three-byte character without its third byte.
  for (const std::string_view text : {"Fan\r\nBcc: x@y", "Fan\tstops", "K\xFChler", "\xE9\xA3"}) {
    EXPECT_FALSE(IsHeaderText(text)) << text;
  }
}

// The time is fixed at 18:05:09. The two zeros before the zone are a padding byte and the
// nanoseconds.
EFI_TIME Time(uint16_t year, uint8_t month, uint8_t day, int16_t zone, uint8_t daylight = 0) {
  return {year, month, day, 18, 5, 9, 0, 0, zone, daylight, 0};
}

// The sign flips between the two notations: -330 minutes becomes +0530. Summer time, flags 0x03,
// takes 60 off the zone first, so 480 becomes 420 and is written -0700. A zone of 2000 minutes is
// beyond the standard's 1440 and counts as unknown.
TEST(MailMessageTest, DateInTheClocksZone) {
  // The UEFI standard's zone is UTC less local time: 480 is UTC-8.
  const std::pair<EFI_TIME, std::string_view> cases[] = {
      {Time(2026, 12, 29, 480), "Tue, 29 Dec 2026 18:05:09 -0800"},
      {Time(2000, 2, 29, -60), "Tue, 29 Feb 2000 18:05:09 +0100"},
      {Time(1999, 1, 1, -330), "Fri, 1 Jan 1999 18:05:09 +0530"},
      {Time(2026, 12, 29, 0), "Tue, 29 Dec 2026 18:05:09 +0000"},
      // In summer time the clock stands an hour further east than its zone.
      {Time(2026, 7, 5, 480, 0x03), "Sun, 5 Jul 2026 18:05:09 -0700"},
      {Time(2026, 7, 5, -60, 0x03), "Sun, 5 Jul 2026 18:05:09 +0200"},
      {Time(2026, 7, 5, 60, 0x03), "Sun, 5 Jul 2026 18:05:09 +0000"},
      // A local time of no known zone, which mail writes as -0000.
      {Time(2026, 12, 29, EFI_UNSPECIFIED_TIMEZONE), "Tue, 29 Dec 2026 18:05:09 -0000"},
      {Time(2026, 7, 5, EFI_UNSPECIFIED_TIMEZONE, 0x03), "Sun, 5 Jul 2026 18:05:09 -0000"},
      {Time(2026, 7, 5, 2000), "Sun, 5 Jul 2026 18:05:09 -0000"},
  };
  for (const auto& [time, text] : cases) EXPECT_EQ(MailDate(time), text);
}

TEST(MailMessageTest, MessageIdIsADotAtomPair) {
  const EFI_TIME now = Time(2026, 12, 29, EFI_UNSPECIFIED_TIMEZONE);
  // The left side is the clock's digits, the 7 in decimal and the last number in hexadecimal,
  // joined by dots. An unknown zone doesn't matter, as none is written.
  const std::string first = MailMessageId(now, 7, 0x1F3A92C40D, "parlen.example");
  EXPECT_EQ(first, "<20261229180509.7.1F3A92C40D@parlen.example>");
  // The dot-atoms of the mail standard on both sides of the '@'.
  const std::regex dot_atom(
      R"(<[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*)"
      R"(@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)*>)");
  EXPECT_TRUE(std::regex_match(first, dot_atom)) << first;
}

// CR LF, a lone CR and a lone LF each become one CR LF, and the empty line between "c" and "end"
// stays.
TEST(MailMessageTest, TheTextPartHasCrLfThroughout) {
  const std::string message = ComposeMailMessage({"a@b.c",
                                                  "s@p.example",
                                                  "$M$ s",
                                                  "Name:x\nText:a\r\nb\rc\n\nend\n",
                                                  {},
                                                  "Tue, 29 Dec 2026 18:05:09 +0000",
                                                  "<1.2@p.example>"});
  EXPECT_TRUE(
      message.starts_with("Date: Tue, 29 Dec 2026 18:05:09 +0000\r\n"
                          "Message-ID: <1.2@p.example>\r\nFrom: <a@b.c>\r\n"))
      << message;
  // The text is visible only in encoded form, so the whole encoding is searched for. Its 29 bytes
  // give 40 characters, short enough for a single line.
  EXPECT_NE(message.find("base64\r\n\r\n" +
                         Base64(Bytes("Name:x\r\nText:a\r\nb\r\nc\r\n\r\nend\r\n")) + "\r\n--"),
            std::string::npos)
      << message;
}

// The header with its folded lines.
std::string HeaderOf(const std::string& message, std::string_view name) {
  // The line break in front ties the name to the start of a line, so the message's very first
  // header can't be found this way.
  const size_t at = message.find("\r\n" + std::string(name) + ": ");
  if (at == message.npos) return "";
  size_t end = at + 2;
  while ((end = message.find("\r\n", end)) != message.npos && message[end + 2] == ' ') end += 2;
  // Folds inside the header are kept; the break that ends it is not.
  return message.substr(at + 2, end - at - 2);
}

TEST(MailMessageTest, TheTextIsUtf8AndOtherLettersInTheSubjectAreEncodedWords) {
  const auto subject_of = [](std::string_view subject) {
    return HeaderOf(ComposeMailMessage({"a@b.c", "s@p.example", subject, "x", {}, "d", "<i@p>"}),
                    "Subject");
  };
  EXPECT_EQ(subject_of("$Z-990$ Fan stops"), "Subject: $Z-990$ Fan stops");
  // Base64 of the UTF-8, from the RFC 4648 alphabet.
  EXPECT_EQ(subject_of("$Z-990$ K\xC3\xBChler"), "Subject: =?UTF-8?B?JFotOTkwJCBLw7xobGVy?=");
  // Plain ASCII, but "=?" opens an encoded word, so a mail reader could take it for one if it were
  // left as it is.
  EXPECT_EQ(subject_of("a =?x?= b"), "Subject: =?UTF-8?B?YSA9P3g/PSBi?=");
  // Words of whole characters, one to a folded line of at most 78.
  const auto winds = [](size_t count) {
    std::string text;
    while (count--) text += "\xE9\xA3\x8E";  // U+98CE
    return text;
  };
  // The 40 characters split as 10 + 13 + 13 + 4. At three bytes each the words hold 38, 39, 39 and
  // 12 bytes, and none is cut inside a character. The first line is the longest: 9 for the name,
  // 12 for the word's frame and 52 of Base64 make 73.
  const std::string chunks[] = {"$Z-990$ " + winds(10), winds(13), winds(13), winds(4)};
  std::string expected = "Subject:";
  for (const std::string& chunk : chunks) {
    // The leading space follows the name in the first line and marks the others as folded.
    expected += " =?UTF-8?B?" + Base64(Bytes(chunk)) + "?=\r\n";
  }
  // HeaderOf leaves out the last line break, so it goes here too.
  expected.resize(expected.size() - 2);
  const std::string folded = subject_of("$Z-990$ " + winds(40));
  EXPECT_EQ(folded, expected);
  for (size_t at = 0, end; at < folded.size(); at = end + 2) {
    // The last line has no break after it; the search then gives npos and the size takes its
    // place.
    end = std::min(folded.find("\r\n", at), folded.size());
    EXPECT_LE(end - at, 78u);
  }

  const std::string message =
      ComposeMailMessage({"a@b.c", "s@p.example", "s", "CPU-K\xC3\xBChler 1\n", {}, "d", "<i@p>"});
  EXPECT_NE(message.find("Content-Type: text/plain; charset=utf-8\r\n"
                         "Content-Transfer-Encoding: base64\r\n\r\n" +
                         Base64(Bytes("CPU-K\xC3\xBChler 1\r\n")) + "\r\n"),
            std::string::npos)
      << message;
}

// In SMTP a line with a single dot ends the message. Both the attachment and the text are full of
// dots, so either would show here if it went out unencoded.
TEST(MailMessageTest, NoLineOfTheMessageStartsWithADot) {
  const std::string file(100'000, '.');
  const MailAttachment attachment{u"sh\"ot.bmp", reinterpret_cast<const uint8_t*>(file.data()),
                                  static_cast<uint32_t>(file.size())};
  const std::string message =
      ComposeMailMessage({"a@b.c", "s@p.example", "$M$ s", ".\n.\r\n.", {&attachment, 1}});
  EXPECT_EQ(message.find("\n."), std::string::npos);
  // A quote would close the quoted file name early, so an underscore replaces it.
  EXPECT_NE(message.find("filename=\"sh_ot.bmp\""), std::string::npos);
  for (size_t at = 0, end; (end = message.find("\r\n", at)) != std::string::npos; at = end + 2) {
    // The mail standard allows 998 characters in a line, not counting its CR LF. The next check
    // finds a lone LF left between two proper line ends.
    ASSERT_LE(end - at, 998u);
    ASSERT_EQ(message.substr(at, end - at).find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace parlen::virtual_board
