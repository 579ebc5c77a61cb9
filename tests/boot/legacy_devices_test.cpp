#include "boot/legacy_devices.h"

#include <gtest/gtest.h>

#include "boot/boot_entries.h"
#include "boot/legacy_names.h"
#include "boot/legacy_order.h"
#include "driver/entry.h"
#include "host/core.h"
#include "tests/support/boot_variables.h"
#include "uefi/services.h"
#include "virtual_board/chipset.h"
#include "virtual_board/legacy_bios.h"

namespace parlen::test {
namespace {

constexpr uint16_t kMarker = 0xFFFF;

// BBS entries 1 to 3 are hard disks and 4 is a USB disk. Option 1 stands for the first kind, 2 for
// the second. As 16-bit numbers a group reads: type, 0, length, entries.
class LegacyDevicesTest : public testing::Test {
 protected:
  LegacyDevicesTest() {
    for (uint8_t port = 0; port < 3; ++port)
      disks_.push_back(&core_.AddDisk(host::DiskKind::kSata, port));
    core_.AddDisk(host::DiskKind::kUsb, 0);
    virtual_board::InstallChipset();
    virtual_board::InstallLegacyBios();
    SetBootOption(core_.variables(), 1, LoadOption(u"Disks", LegacyPath(BBS_HARDDISK)));
    SetBootOption(core_.variables(), 2, LoadOption(u"USB", LegacyPath(BBS_USB)));
  }

  Numbers GroupsAfterLoad(const Numbers& groups, const Numbers& boot_order = {1, 2}) {
    SetNumbers(core_.variables(), u"LegacyDevOrder", groups, kLegacyDevOrderVariableGuid);
    SetNumbers(core_.variables(), u"BootOrder", boot_order);
    LoadBootOptions();
    return GetNumbers(core_.variables(), u"LegacyDevOrder", kLegacyDevOrderVariableGuid);
  }
  Numbers BootOrder() { return GetNumbers(core_.variables(), u"BootOrder"); }
  void DisableThirdDisk() {
    core_.variables().Set(u"DisabledDevs", kBootManagerVariableGuid, disks_[2]->device_path());
  }

  static std::span<BBS_TABLE> Table() {
    auto* bios = LocateProtocol<EFI_LEGACY_BIOS_PROTOCOL>();
    uint16_t channel_count, count;
    HDD_INFO* channels;
    BBS_TABLE* table;
    bios->GetBbsInfo(bios, &channel_count, &channels, &count, &table);
    return {table, count};
  }
  static Numbers Priorities() {
    Numbers priorities;
    for (const BBS_TABLE& entry : Table().subspan(1))
      priorities.push_back(uint16_t{entry.BootPriority});
    return priorities;
  }

  host::Core core_;
  std::vector<host::Disk*> disks_;
};

TEST_F(LegacyDevicesTest, GroupsFollowBootOrderAndOnlyListedDevicesStayDisabled) {
  EXPECT_EQ(GroupsAfterLoad({2, 0, 6, 0xFF03, 1, 5, 0, 4, 4}, {2, 1}),
            (Numbers{5, 0, 4, 4, 2, 0, 6, 3, 1}));
  EXPECT_EQ(GetNumbers(core_.variables(), u"LegacyDev", kLegacyDevOrderVariableGuid), Numbers{2});
  DisableThirdDisk();
  EXPECT_EQ(GroupsAfterLoad({2, 0, 6, 0xFF03, 1}), (Numbers{2, 0, 6, 1, 0xFF03}));
  EXPECT_EQ(BootOrder(), Numbers{1});
}

TEST_F(LegacyDevicesTest, ACorruptGroupChangesNoOrderAndNoPriority) {
  for (const Numbers& groups :
       {Numbers{2, 0, 8, 1, 2}, {2, 0, 0, 1}, {2, 0, 5, 1, 2}, {2, 0, 6, 1, 9}, {2, 0, 4, 1, 5}}) {
    EXPECT_EQ(GroupsAfterLoad(groups), groups);
    EXPECT_EQ(BootOrder(), (Numbers{1, 2}));
    SetBbsPrioritiesForBoot(*FindBootOption(1), {});
    EXPECT_EQ(BootLegacyOption(*FindBootOption(1), 0, ElementBytes(groups)), EFI_NOT_FOUND);
    EXPECT_EQ(Priorities(), Numbers(4, 0xFFFE));
  }
}

TEST_F(LegacyDevicesTest, TwoOptionsOfOneTypeTakeOneGroupEach) {
  SetBootOption(core_.variables(), 2, LoadOption(u"More disks", LegacyPath(BBS_HARDDISK)));
  const Numbers groups = {2, 0, 4, 1, 2, 0, 6, 2, 3};
  EXPECT_EQ(GroupsAfterLoad(groups), groups);

  const Numbers defaults = {5, 0, 4, 4, 2, 0, 6, 1, 2, 2, 0, 4, 3};
  EXPECT_EQ(SortLegacyDevOrder(ElementBytes(defaults).first(18)), std::nullopt);
  EXPECT_EQ(FindBootOption(2)->group_offset, 8u);
  EXPECT_EQ(LoadArray<uint16_t>(SortLegacyDevOrder(ElementBytes(defaults)).value()),
            (Numbers{2, 0, 6, 1, 2, 2, 0, 4, 3}));
  EXPECT_EQ(FindBootOption(2)->group_offset, 10u);
  EXPECT_EQ(core_.handles().installed().back(), kBootOrderChangedEventGuid);
}

TEST_F(LegacyDevicesTest, TheChosenDeviceGoesFirstAndDisabledOnesAreBarred) {
  DisableThirdDisk();
  const Numbers groups = GroupsAfterLoad({2, 0, 8, 2, 1, 0xFF03, 5, 0, 4, 4});
  const Numbers order = {1, 2};
  SetBbsPrioritiesForBoot(*FindBootOption(1), order);
  EXPECT_EQ(Priorities(), (Numbers{1, 0, 0xFFFC, 2}));
  SetBbsPrioritiesForBoot(*FindBootOption(2), std::span(order).subspan(1));
  EXPECT_EQ(Priorities(), (Numbers{0xFFFE, 0xFFFE, 0xFFFC, 0}));
  EXPECT_EQ(BootLegacyOption(*FindBootOption(1), 1, {}), EFI_SUCCESS);
  EXPECT_EQ(Priorities(), (Numbers{0, 1, 0xFFFC, 2}));
  EXPECT_EQ(BootLegacyOption(*FindBootOption(2), std::nullopt, ElementBytes(groups)), EFI_SUCCESS);
  EXPECT_EQ(Priorities(), (Numbers{2, 1, 0xFFFC, 0}));
}

TEST_F(LegacyDevicesTest, MenusListEachDeviceAndNameAGroupAfterItsFirst) {
  GroupsAfterLoad({2, 0, 8, 2, 1, 3, 5, 0, 4, 4});
  CachedOrders orders{{1, 2}, ReadStoredLegacyOrder()};
  EXPECT_EQ(CountBootNowEntries(), 4);
  EXPECT_EQ(GetBootNowName(2, true, false, orders), u"AHCI P2: Disk");
  EXPECT_EQ(GetBootNowName(3, true, false, orders), u"USB: Disk");
  EXPECT_EQ(GetBootNowName(0, false, false, orders), u"AHCI P1: Disk");

  SelectLegacyOption(FindBootOption(2));
  orders.legacy_order = SetLegacyOrderEntry(orders.legacy_order, 18, kMarker).value();
  EXPECT_EQ(GetBootNowName(1, false, false, orders), u"Disabled in BBS Order");
}

TEST_F(LegacyDevicesTest, EditsStayInsideTheSelectedGroup) {
  GroupsAfterLoad({2, 0, 8, 1, 2, 3, 5, 0, 4, 4});
  const Bytes order = ReadStoredLegacyOrder();
  EXPECT_FALSE(SetLegacyOrderEntry(order, 6, 2));
  SelectLegacyOption(FindBootOption(1));
  EXPECT_FALSE(SetLegacyOrderEntry(order, 4, 2));
  EXPECT_FALSE(GetLegacyOrderNeighbour(order, 12, true));

  const Bytes edited = SetLegacyOrderEntry(order, 6, kMarker).value();
  EXPECT_EQ(LoadArray<uint16_t>(edited), (Numbers{2, 0, 8, 2, 3, kMarker, 5, 0, 4, 4}));
  EXPECT_EQ(GetLegacyOrderNeighbour(edited, 6, false), 3);
  EXPECT_EQ(GetLegacyOrderNeighbour(edited, 8, false), 3);
  EXPECT_EQ(GetLegacyOrderNeighbour(edited, 8, true), 2);
  EXPECT_EQ(GetLegacyOrderNeighbour(edited, 10, true), kMarker);

  for (const size_t place : {6, 10}) {
    EXPECT_EQ(SetLegacyOrderEntry(edited, place, 7), edited) << "7 is no device of the group";
    EXPECT_EQ(SetLegacyOrderEntry(edited, place, 4), edited) << "4 is of another group";
  }
  EXPECT_EQ(LoadArray<uint16_t>(SetLegacyOrderEntry(edited, 10, 1).value()),
            (Numbers{2, 0, 8, 2, 3, 1, 5, 0, 4, 4}));
}

TEST_F(LegacyDevicesTest, ADiskOnAConnectorThatTheBoardNamesTakesItsLabel) {
  static EFI_HANDLE labelled;
  labelled = Table()[2].DeviceHandle;
  ASSERT_NE(labelled, nullptr);
  LegacyNaming().connector_name = [](EFI_HANDLE disk) -> const char* {
    return disk == labelled || disk == Table()[4].DeviceHandle ? "SATA3_1  " : nullptr;
  };
  struct Forget {
    ~Forget() { LegacyNaming() = {}; }
  } forget;
  EXPECT_EQ(BuildLegacyDeviceName(Table()[2], 2, {}), u"SATA3_1: Disk");
  EXPECT_EQ(BuildLegacyDeviceName(Table()[1], 1, {}), u"AHCI P0: Disk");
  EXPECT_EQ(BuildLegacyDeviceName(Table()[4], 4, {}), u"USB: Disk") << "a USB disk is no SATA disk";
}

TEST_F(LegacyDevicesTest, ADeviceWithoutDescriptionIsNamedFromItsPath) {
  ASSERT_EQ(_ModuleEntryPoint(core_.image_handle(), core_.system_table()), EFI_SUCCESS);
  BBS_TABLE entry = Table()[2];
  entry.DescStringSegment = entry.DescStringOffset = 0;
  EXPECT_EQ(BuildLegacyDeviceName(entry, 2, {}), u"USB SATA Device 1 HDD");

  Bytes mac = {0x52, 0x54, 0, 0x12, 0xAB, 0x56};
  mac.resize(33, 0xEE);
  EXPECT_EQ(DescribeDevicePath(*DevicePath::From(NodePath(3, MSG_MAC_ADDR_DP, mac)), nullptr),
            u"Mac: 52:54:00:12:AB:56");
  const DevicePath atapi = *DevicePath::From(NodePath(3, MSG_ATAPI_DP, Bytes{1, 0, 0, 0}));
  const ATA_IDENTIFY_DATA sata{.SerialAtaCapabilities = 2};
  EXPECT_EQ(DescribeDevicePath(atapi, nullptr), u"Secondary Master");
  EXPECT_EQ(DescribeDevicePath(atapi, &sata), u"SATA 2");
}

}  // namespace
}  // namespace parlen::test
