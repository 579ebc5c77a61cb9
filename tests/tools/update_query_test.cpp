/*
 * Tests the text handling behind the search for a firmware update; no test opens a connection or
 * shares state with another. A model name or path is escaped for the request, the platform
 * language picks the kind of release, and the reply is searched for an entry of that kind with its
 * version and path. Failures come back as a status: EFI_UNSUPPORTED when a piece is missing,
 * EFI_ABORTED when a piece does not fit or holds characters that would change a request.
 */
#include "tools/net/update_query.h"

#include <gtest/gtest.h>

#include <string>

namespace parlen {
namespace {

TEST(UpdateQuery, EscapesTheModelAndRefusesWhatWouldChangeTheRequest) {
  EXPECT_EQ(*EscapeModelForUrl("Alpha Pro+ (B)"), "Alpha%20Pro%2b%20%28B%29");
  EXPECT_EQ(*EscapeModelForUrl("/files/Board-1.20.zip"), "/files/Board-1.20.zip");
  EXPECT_EQ(EscapeModelForUrl("/a\r\nHost:other").status(), EFI_ABORTED);
  EXPECT_EQ(EscapeModelForUrl("a\x7f").status(), EFI_ABORTED);
  // 256 bytes of room, with the terminator.
  EXPECT_EQ(EscapeModelForUrl(std::string(256, 'a')).status(), EFI_ABORTED);
  EXPECT_EQ(EscapeModelForUrl(std::string(255, 'a'))->size(), 255u);
  // The limit counts the escaped text: 86 blanks become 258 characters, 85 become 255.
  EXPECT_EQ(EscapeModelForUrl(std::string(86, ' ')).status(), EFI_ABORTED);
  EXPECT_EQ(EscapeModelForUrl(std::string(85, ' '))->size(), 255u);
}

// Tag and attribute names differ in case between the entries, and the China entry comes first, so
// a search for the normal release must pass a whole entry without taking its path.
constexpr std::string_view kReply =
    "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"
    "<Update><Bios Version=\"C1.40\" Type=\"China\"><File OS=\"BIOS\" "
    "Size=\"1\">/files/c.zip</File>"
    "</Bios><bios version=\"P1.30\" TYPE=\"normal\"><file os=\"bios\">/files/n.zip</file></bios>"
    "<Description>Fixes\n\xe9t\xe9.</Description></Update>";

TEST(UpdateQuery, TakesTheFirstReleaseOfTheWantedKind) {
  const auto normal = ParseBiosEntry(kReply, ReleaseKind::kNormal);
  ASSERT_TRUE(normal);
  EXPECT_EQ(normal->version, "1.30");
  EXPECT_EQ(normal->path, "/files/n.zip");
  const auto china = ParseBiosEntry(kReply, ReleaseKind::kChina);
  ASSERT_TRUE(china);
  EXPECT_EQ(china->version, "1.40");
  EXPECT_EQ(china->path, "/files/c.zip");
  EXPECT_EQ(*ParseDescription(kReply), "Fixes\n\xe9t\xe9.");
}

TEST(UpdateQuery, RefusesRepliesThatLackAPieceOrOverflowItsRoom) {
  const struct {
    std::string reply;
    EFI_STATUS status;
  } cases[] = {
      {"<Bios Version=\"P1.30\" Type=\"Normal\">", EFI_UNSUPPORTED},
      {"<Bios Version=\"P1.30\" Type=\"China\"><File OS=\"BIOS\">/x</File>", EFI_UNSUPPORTED},
      {"<Bios Version=\"P1.30", EFI_UNSUPPORTED},
      {"", EFI_UNSUPPORTED},
      {"<Bios Version=\"P1.30\" Type=\"Normal\"><File OS=\"BIOS\">/" + std::string(255, 'a') + "<",
       EFI_ABORTED},
      {"<Bios Version=\"P" + std::string(40, '1') + "\" Type=\"Normal\"><File OS=\"BIOS\">/x<",
       EFI_ABORTED},
      {"<Bios Version=\"P1.30\" Type=\"Normal\"><File OS=\"BIOS\">/x HTTP/1.1\r\nHost: y\r\n\r\n<",
       EFI_ABORTED},
  };
  for (const auto& [reply, status] : cases) {
    SCOPED_TRACE(reply);
    EXPECT_EQ(ParseBiosEntry(reply, ReleaseKind::kNormal).status(), status);
  }
  // The slash and 254 letters make 255 characters, one fewer than the path refused above.
  const auto longest = ParseBiosEntry(
      "<Bios Version=\"P1.30\" Type=\"Normal\"><File OS=\"BIOS\">/" + std::string(254, 'a') + "<",
      ReleaseKind::kNormal);
  ASSERT_TRUE(longest);
  EXPECT_EQ(longest->path.size(), 255u);
  EXPECT_EQ(ParseDescription("<Description>unended").status(), EFI_UNSUPPORTED);
}

TEST(UpdateQuery, ReadsVersionsAndTheWantedKind) {
  EXPECT_EQ(ParseVersionText("1.20")->major, 1);
  EXPECT_EQ(ParseVersionText("1.20")->minor, 20);
  // The minor number is kept modulo 256, so 256 reads as 0.
  EXPECT_EQ(ParseVersionText("3.256")->minor, 0);
  EXPECT_FALSE(ParseVersionText("120"));
  // The value stands 13 bytes after the name's start.
  EXPECT_EQ(WantedReleaseKind(ElementBytes(std::string_view("..PlatformLang=en-US zh-chs"))),
            ReleaseKind::kNormal);
  // The first name has no language 13 bytes on, so the search must go on to the second.
  EXPECT_EQ(WantedReleaseKind(ElementBytes(std::string_view("PlatformLang PlatformLang=zh-chs"))),
            ReleaseKind::kChina);
  EXPECT_EQ(WantedReleaseKind(ElementBytes(std::string_view("PlatformLang"))),
            ReleaseKind::kNormal);
}

}  // namespace
}  // namespace parlen
