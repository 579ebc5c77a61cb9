#include "virtual_board/mail_message.h"

#include <gtest/gtest.h>

#include <regex>

namespace parlen::virtual_board {
namespace {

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
  for (const auto& [bytes, text] : cases) EXPECT_EQ(Base64(Bytes(bytes)), text);
}

TEST(MailMessageTest, OnlyPlainAddressesAndHeaders) {
  EXPECT_TRUE(IsPlainAddress("ann@example.org"));
  for (const std::string_view address :
       {"", "ann", "@example.org", "ann@", "ann@example.org>\r\nRCPT TO:<x@y>", "a b@c", "a<b@c",
        "a\"b@c"}) {
    EXPECT_FALSE(IsPlainAddress(address)) << address;
  }
  EXPECT_TRUE(IsPlainHeaderText("$Z-990$ Fan stops"));
  EXPECT_FALSE(IsPlainHeaderText("Fan\r\nBcc: x@y"));
}

EFI_TIME Time(uint16_t year, uint8_t month, uint8_t day, int16_t zone, uint8_t daylight = 0) {
  return {year, month, day, 18, 5, 9, 0, 0, zone, daylight, 0};
}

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
  const std::string first = MailMessageId(now, 7, 0x1F3A92C40D, "parlen.example");
  EXPECT_EQ(first, "<20261229180509.7.1F3A92C40D@parlen.example>");
  // The dot-atoms of the mail standard on both sides of the '@'.
  const std::regex dot_atom(
      R"(<[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*)"
      R"(@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)*>)");
  EXPECT_TRUE(std::regex_match(first, dot_atom)) << first;
}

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
  EXPECT_NE(message.find("base64\r\n\r\n" +
                         Base64(Bytes("Name:x\r\nText:a\r\nb\r\nc\r\n\r\nend\r\n")) + "\r\n--"),
            std::string::npos)
      << message;
}

TEST(MailMessageTest, NoLineOfTheMessageStartsWithADot) {
  const std::string file(100'000, '.');
  const MailAttachment attachment{u"sh\"ot.bmp", reinterpret_cast<const uint8_t*>(file.data()),
                                  static_cast<uint32_t>(file.size())};
  const std::string message =
      ComposeMailMessage({"a@b.c", "s@p.example", "$M$ s", ".\n.\r\n.", {&attachment, 1}});
  EXPECT_EQ(message.find("\n."), std::string::npos);
  EXPECT_NE(message.find("filename=\"sh_ot.bmp\""), std::string::npos);
  for (size_t at = 0, end; (end = message.find("\r\n", at)) != std::string::npos; at = end + 2) {
    ASSERT_LE(end - at, 998u);
    ASSERT_EQ(message.substr(at, end - at).find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace parlen::virtual_board
