#include "tools/net/firmware_download.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/core.h"
#include "platform/nvar_store.h"
#include "platform/variables.h"
#include "tests/support/fake_network.h"
#include "uefi/services.h"
#include "uefi/vendor/firmware_id.h"

namespace parlen {
namespace {

using test::FakeNetwork;

constexpr size_t kPieces[] = {1, 7, 1460, 65536};

// Bytes that deflate neither to nothing nor to everything.
std::string Content(size_t size, int seed) {
  std::string content(size, '\0');
  for (size_t i = 0; i < size; ++i) content[i] = char((i * 7 + i / 251 + seed) & 0xFF);
  return content;
}

// An archive that Python's zipfile writes, of members "name:size:seed".
std::string MakeZip(const std::string& members, bool stored = false) {
  const std::string command =
      "/usr/bin/python3 -c \"import io, sys, zipfile\n"
      "out = io.BytesIO()\n"
      "with zipfile.ZipFile(out, 'w', zipfile." +
      std::string(stored ? "ZIP_STORED" : "ZIP_DEFLATED") +
      ") as z:\n"
      "    for m in sys.argv[1].split():\n"
      "        n, s, e = m.split(':')\n"
      "        z.writestr(n, bytes((i * 7 + i // 251 + int(e)) & 255 for i in range(int(s))))\n"
      "sys.stdout.buffer.write(out.getvalue())\" '" +
      members + "'";
  FILE* pipe = popen(command.c_str(), "r");
  std::string archive;
  char chunk[65536];
  for (size_t read; (read = fread(chunk, 1, sizeof(chunk), pipe)) > 0;) archive.append(chunk, read);
  EXPECT_EQ(pclose(pipe), 0);
  return archive;
}

std::string Unzipped(const std::string& archive) {
  const auto member = UnzipFirstMember(ElementBytes(archive));
  return member ? std::string(member->begin(), member->end()) : "failed";
}

TEST(Unzip, GivesTheFirstMemberOfWhatZipfileWrites) {
  EXPECT_EQ(Unzipped(MakeZip("image.bin:300000:1")), Content(300000, 1));
  EXPECT_EQ(Unzipped(MakeZip("first:1000:2 second:5000:3")), Content(1000, 2));
  EXPECT_EQ(Unzipped(MakeZip("empty:0:0")), "");
}

TEST(Unzip, RefusesArchivesThatDoNotHoldTheirFirstMemberExactly) {
  const std::string archive = MakeZip("image.bin:100000:1");
  const auto with = [&](size_t offset, uint32_t value, size_t width = 4) {
    std::string changed = archive;
    std::memcpy(changed.data() + offset, &value, width);
    return changed;
  };
  uint32_t compressed = 0, size = 0;
  std::memcpy(&compressed, archive.data() + 18, 4);
  std::memcpy(&size, archive.data() + 22, 4);
  const struct {
    const char* what;
    std::string archive;
  } cases[] = {
      {"stored", MakeZip("image.bin:1000:1", true)},
      {"cut in the data", archive.substr(0, 30 + 9 + compressed / 2)},
      {"cut in the header", archive.substr(0, 20)},
      {"nothing", ""},
      {"a member longer than announced", with(22, size - 1)},
      {"a member shorter than announced", with(22, size + 1)},
      {"data past the archive", with(18, uint32_t(archive.size()))},
      {"a name past the archive", with(26, 0xFFFF, 2)},
      {"a huge member", with(22, 0xFFFFFFFF)},
  };
  for (const auto& [what, damaged] : cases) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(Failed(UnzipFirstMember(ElementBytes(damaged)).status()));
  }
}

class OnlineUpdate : public testing::Test {
 protected:
  OnlineUpdate() {
    std::strcpy(identity_.identity.model, "Alpha Pro+ (B)");
    identity_.identity.major = 1;
    identity_.identity.minor = 20;
    EFI_HANDLE handle = nullptr;
    InstallProtocol(handle, &identity_);
    network_.network->Init(&network_.context);
    network_.network->CreateConnection(network_.context, &network_.connection);
    network_.network->Connect(network_.context, network_.connection);
  }

  static std::string Query(std::string_view version, std::string_view type = "Normal") {
    return FakeNetwork::Reply("<Bios Version=\"P" + std::string(version) + "\" Type=\"" +
                              std::string(type) +
                              "\"><File OS=\"BIOS\">/files/alpha.zip</File></Bios>"
                              "<Description>New fan curves</Description>");
  }

  Result<LatestFirmware> Ask(bool force = false) {
    return QueryLatestFirmware(network_, "update.example", force, [&](uint32_t percent) {
      EXPECT_LE(percent, 100u);
      percents_.push_back(percent);
    });
  }

  static constexpr char kQuery[] = "/update/query?Model=Alpha%20Pro%2b%20%28B%29";

  host::Core core_;
  FirmwareIdRecord identity_{};
  FakeNetwork fake_;
  NetworkConnection network_{&fake_.protocol};
  std::vector<uint32_t> percents_;
};

TEST_F(OnlineUpdate, AsksForTheModelAndFindsANewerRelease) {
  for (const size_t piece : kPieces) {
    SCOPED_TRACE(piece);
    fake_.piece = piece;
    fake_.replies[kQuery] = Query("1.21");
    fake_.requests.clear();
    const auto latest = Ask();
    ASSERT_TRUE(latest) << latest.status();
    EXPECT_EQ(latest->version, "1.21");
    EXPECT_EQ(latest->path, "/files/alpha.zip");
    EXPECT_EQ(latest->description, "New fan curves");
    EXPECT_EQ(fake_.requests, std::vector<std::string>{
                                  "GET /update/query?Model=Alpha%20Pro%2b%20%28B%29 HTTP/1.1\r\n"
                                  "Host:update.example\r\nConnection:Keep-Alive\r\n\r\n"});
    EXPECT_EQ(percents_.back(), 100u);
  }
}

TEST_F(OnlineUpdate, ComparesVersionsAndTellsAFailedQueryFromNoNews) {
  const struct {
    std::string reply;
    bool force;
    EFI_STATUS status;
  } cases[] = {
      {Query("1.20"), false, EFI_UNSUPPORTED},
      {Query("1.20"), true, EFI_SUCCESS},
      {Query("0.99"), false, EFI_UNSUPPORTED},
      {Query("2.00"), false, EFI_SUCCESS},
      {Query("120"), false, EFI_ABORTED},
      {Query("1.30", "China"), false, EFI_ABORTED},
      {FakeNetwork::Reply("<Bios Version=\"P1.30\" Type=\"Normal\"><File OS=\"BIOS\">/x</File>"),
       false, EFI_ABORTED},
      {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", true, EFI_ABORTED},
  };
  for (const auto& [reply, force, status] : cases) {
    SCOPED_TRACE(reply);
    fake_.replies[kQuery] = reply;
    EXPECT_EQ(Ask(force).status(), status);
  }
}

TEST_F(OnlineUpdate, WantsChinaReleasesWhenTheDefaultsSpeakChinese) {
  std::string defaults = "NVAR....PlatformLang zh-chs";
  WriteVariable(u"StdDefaults", kDefaultsVariableGuid, EFI_VARIABLE_BOOTSERVICE_ACCESS,
                ElementBytes(defaults));
  fake_.replies[kQuery] = Query("1.20") +
                          "<Bios Version=\"C1.22\" Type=\"China\">"
                          "<File OS=\"BIOS\">/files/china.zip</File>";
  fake_.replies[kQuery] =
      FakeNetwork::Reply(fake_.replies[kQuery].substr(fake_.replies[kQuery].find("\r\n\r\n") + 4));
  const auto latest = Ask();
  ASSERT_TRUE(latest) << latest.status();
  EXPECT_EQ(latest->path, "/files/china.zip");
}

TEST_F(OnlineUpdate, DownloadsAndUnpacksTheArchiveAtAnyPieceSize) {
  const std::string archive = MakeZip("alpha.bin:200000:5");
  fake_.replies["/files/alpha.zip"] = FakeNetwork::Reply(archive);
  for (const size_t piece : kPieces) {
    SCOPED_TRACE(piece);
    fake_.piece = piece;
    fake_.requests.clear();
    // Twice, as a second download in one boot starts its own buffer.
    for (int time = 0; time < 2; ++time) {
      const auto image = DownloadFirmware(network_, "mirror.example", "/files/alpha.zip", {});
      ASSERT_TRUE(image) << image.status();
      EXPECT_EQ(std::string(image->begin(), image->end()), Content(200000, 5));
    }
    ASSERT_EQ(fake_.requests.size(), 4u);
    EXPECT_EQ(
        fake_.requests[0],
        "HEAD /files/alpha.zip HTTP/1.1\r\nHost:mirror.example\r\nConnection:Keep-Alive\r\n\r\n");
    EXPECT_EQ(
        fake_.requests[1],
        "GET /files/alpha.zip HTTP/1.1\r\nHost:mirror.example\r\nConnection:Keep-Alive\r\n\r\n");
  }
}

TEST_F(OnlineUpdate, FailsADownloadThatIsMissingOrOfAnotherLengthThanAnnounced) {
  const std::string archive = MakeZip("alpha.bin:20000:5");
  const auto download = [&] {
    return DownloadFirmware(network_, "mirror.example", "/files/alpha.zip", {}).status();
  };
  EXPECT_EQ(download(), EFI_ABORTED);  // not served
  fake_.replies["/files/alpha.zip"] = FakeNetwork::Reply(archive);
  fake_.head_replies["/files/alpha.zip"] = FakeNetwork::Reply(archive.substr(1));
  EXPECT_EQ(download(), EFI_ABORTED);
  fake_.head_replies["/files/alpha.zip"] = FakeNetwork::Reply(archive + "x");
  EXPECT_EQ(download(), EFI_ABORTED);
  fake_.head_replies["/files/alpha.zip"] =
      FakeNetwork::Reply(std::string(40 << 20, 'x').substr(0, 33 << 20));
  EXPECT_EQ(download(), EFI_ABORTED);
  fake_.head_replies.clear();
  EXPECT_EQ(download(), EFI_SUCCESS);
}

TEST(OnlineUpdateProgress, CountsInSixtyFourBitsAndNeverDividesByZero) {
  EXPECT_EQ(TransferPercent({}), 0u);
  EXPECT_EQ(
      TransferPercent({.header_bytes = 100, .body_bytes = 100'000'000, .received = 50'000'050}),
      50u);
  EXPECT_EQ(
      TransferPercent({.header_bytes = 0, .body_bytes = 4'000'000'000, .received = 4'000'000'000}),
      100u);
}

}  // namespace
}  // namespace parlen
