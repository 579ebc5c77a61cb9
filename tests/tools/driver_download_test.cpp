// The driver download's lists and files as the board's HTTP exchange hands them over, in pieces
// of every size that a network gives.
#include <gtest/gtest.h>

#include "host/core.h"
#include "host/disk.h"
#include "tests/support/fake_network.h"
#include "tools/net/download_store.h"
#include "tools/net/driver_lists.h"
#include "tools/net/fetchbay.h"
#include "tools/net/firmware_download.h"
#include "uefi/services.h"

namespace parlen {
namespace {

using test::FakeNetwork;

constexpr size_t kPieces[] = {1, 2, 7, 1460, 65536};

constexpr std::string_view kDriverList =
    R"(<Drivers><LANx><File OS="Windows 8">/wrong.zip</File></LANx>)"
    R"(<LAN Note="a > b"><File OS="Windows 7 64bit" Size="1 MB">/drivers/win7x64.zip</File>)"
    R"(<File OS="Windows 10">/drivers/win10.zip</File></LAN></Drivers>)";

DownloadStore* sink_store = nullptr;

void EFIAPI Sink(HttpTransferRecord* record) { sink_store->Take(*record); }

std::string Lines(const Result<std::vector<DownloadFileEntry>>& list) {
  if (!list) return "failed";
  std::string lines;
  for (const auto& entry : *list) lines += entry.os.value_or("-") + "|" + entry.path + "\n";
  return lines;
}

class DriverDownloadPieces : public testing::Test {
 protected:
  DriverDownloadPieces() {
    network_.network->Init(&network_.context);
    network_.network->CreateConnection(network_.context, &network_.connection);
  }
  ~DriverDownloadPieces() override {
    network_.network->DestroyConnection(network_.context, network_.connection);
    network_.network->Release(network_.context);
  }

  std::string WholeReply(const char* request) {
    network_.network->Connect(network_.context, network_.connection);
    HttpTransferRecord record{};
    uint8_t* reply = nullptr;
    const EFI_STATUS status = network_.network->Request(network_.context, network_.connection,
                                                        request, &reply, &record, nullptr);
    network_.network->Close(network_.context, network_.connection);
    const PoolPtr<uint8_t> owner(reply);
    if (Failed(status) || !reply) return "failed";
    return std::string(reinterpret_cast<const char*>(reply), record.received);
  }

  host::Core core_;
  host::Disk& stick_ = core_.AddDisk(host::DiskKind::kUsb);
  FakeNetwork fake_;
  NetworkConnection network_{&fake_.protocol};
};

TEST_F(DriverDownloadPieces, ListsAndFilesArriveWholeAtEveryPieceSize) {
  std::string driver(300'000, '\0');
  for (size_t i = 0; i < driver.size(); ++i) driver[i] = char(i * 7 + i / 251);
  fake_.replies["/query"] = FakeNetwork::Reply(kDriverList);
  fake_.replies["/drivers/win7x64.zip"] = FakeNetwork::Reply(driver);
  const auto root = OpenVolumeRoot(static_cast<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL*>(&stick_));
  ASSERT_TRUE(root);
  auto store = DownloadStore::Open(*root);
  ASSERT_TRUE(store);
  sink_store = &*store;
  const std::string expected = Lines(ParseDriverList("LAN", FakeNetwork::Reply(kDriverList)));
  ASSERT_EQ(expected, "Windows 7 64bit|/drivers/win7x64.zip\nWindows 10|/drivers/win10.zip\n");

  for (const size_t piece : kPieces) {
    SCOPED_TRACE(piece);
    fake_.piece = piece;
    EXPECT_EQ(Lines(ParseDriverList("LAN", WholeReply("GET /query HTTP/1.1\r\n\r\n"))), expected);

    ASSERT_EQ(store->Begin(u"LanDriver.zip"), EFI_SUCCESS);
    network_.network->Connect(network_.context, network_.connection);
    HttpTransferRecord record{};
    const EFI_STATUS status = network_.network->StreamedRequest(
        network_.context, network_.connection, "GET /drivers/win7x64.zip HTTP/1.1\r\n\r\n", &record,
        nullptr, Sink);
    network_.network->Close(network_.context, network_.connection);
    const PoolPtr<uint8_t> leftover(record.piece);
    EXPECT_EQ(status, EFI_SUCCESS);
    EXPECT_EQ(store->Finish(record.body_received == record.content_length), EFI_SUCCESS);
    const auto stored = stick_.FileContent(u"\\HalvernSupport\\LanDriver.zip");
    EXPECT_EQ(stored, Bytes(driver.begin(), driver.end()));
  }
  EXPECT_EQ(stick_.FilePaths(), std::vector<std::u16string>{u"\\HalvernSupport\\LanDriver.zip"});
}

TEST(OperatingSystemTableTest, ListsCountIntoTheRowOfTheirNameAndStayForTheBoot) {
  OsTable table = {{"Windows 8"},       {"Windows 8 64bit"},    {"Windows 7"},
                   {"Windows 7 64bit"}, {"Windows XP"},         {"Windows XP 64bit"},
                   {"Windows Vista"},   {"Windows Vista 64bit"}};
  std::vector<std::string> added;
  added.reserve(std::size(table));
  const auto count = [&](std::initializer_list<const char*> systems) {
    std::vector<DownloadFileEntry> list;
    for (const char* os : systems) list.push_back({os, std::nullopt, "/driver.zip"});
    return CountOperatingSystems(table, added, list);
  };
  const auto counts = [&] {
    std::vector<int> each;
    for (const OsTableRow& row : table) each.push_back(row.count);
    return each;
  };

  // A name that only begins another row's name is a system of its own, whichever comes first.
  EXPECT_EQ(count({"windows 7 64BIT", "windows 10 64bit", "WINDOWS 10", "Windows 10",
                   "Windows 8 64", "windows 7", ""}),
            (std::vector<size_t>{2, 3, 8, 9, 10}));
  EXPECT_STREQ(table[8].name, "windows 10 64bit");
  EXPECT_STREQ(table[9].name, "WINDOWS 10");
  EXPECT_STREQ(table[10].name, "Windows 8 64");
  EXPECT_EQ(counts(), (std::vector<int>{0, 0, 1, 1, 0, 0, 0, 0, 1, 2, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(OperatingSystemRow(table, "Windows 10"), 9u);
  EXPECT_EQ(OperatingSystemRow(table, "WINDOWS 10 64BIT"), 8u);
  EXPECT_EQ(OperatingSystemRow(table, "Windows"), std::nullopt);
  // A later list shows only its own systems; what the first one counted and added stays.
  EXPECT_EQ(count({"Windows 7", "Windows 10"}), (std::vector<size_t>{2, 9}));
  EXPECT_EQ(counts(), (std::vector<int>{0, 0, 2, 1, 0, 0, 0, 0, 1, 3, 1, 0, 0, 0, 0, 0}));
  // Five rows are left free: a sixth new system is not counted.
  EXPECT_EQ(count({"A", "B", "C", "D", "E", "F"}).size(), 5u);
  EXPECT_STREQ(table[15].name, "E");
  EXPECT_EQ(OperatingSystemRow(table, "F"), std::nullopt);
  EXPECT_EQ(OperatingSystemRow(table, "windows xp"), 4u);
}

}  // namespace
}  // namespace parlen
