#include "virtual_board/mail_message.h"

#include <gtest/gtest.h>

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
