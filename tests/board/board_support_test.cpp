/*
 * Checks how board data is found and read: slot codes in a tagged section, the bus behind a root
 * port, and one entry in the chain of an ACPI table. The inputs are built byte by byte, so that a
 * test can cut them short or break a length and see that the search stops there. Where services
 * are needed, a host core is created first and fake protocols are installed into it. The last
 * tests follow the ACPI entry from the table's copy to the filled fields.
 */
#include "board/board_support.h"

#include <gtest/gtest.h>

#include "host/core.h"
#include "platform/setup_variable.h"
#include "uefi/driver_model.h"
#include "uefi/firmware_services.h"
#include "uefi/services.h"
#include "uefi/vendor/pci_slots.h"
#include "virtual_board/chipset.h"
#include "virtual_board/pci_slots.h"

namespace parlen {
namespace {

// Rows are 345 bytes long with the slot code at byte 40, and only the first one begins with the
// tag. The filler 0x24 is the character $, so the search meets false starts right before the real
// tag.
Bytes Section(size_t before_tag, std::initializer_list<uint8_t> slot_codes) {
  Bytes section(before_tag, 0x24);
  for (const uint8_t code : slot_codes) {
    Bytes row(345);
    if (section.size() == before_tag) std::memcpy(row.data(), "$PCIDATA", 8);
    row[40] = code;
    Append(section, row);
  }
  return section;
}

TEST(BoardPciData, FindsTheTagOnlyWithRoomAfterItAndReadsOnlyWholeRows) {
  const Bytes section = Section(3, {33, 42});
  const auto data = BoardPciData::Find(section);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->SlotCodeOfRow(0), 33);
  EXPECT_EQ(data->SlotCodeOfRow(1), 42);
  EXPECT_FALSE(data->SlotCodeOfRow(2));
  // In 32 bits this row number plus one wraps to 0, which a careless bounds check would accept.
  EXPECT_FALSE(data->SlotCodeOfRow(0xFFFFFFFF));

  // Without its last byte the second row has 344 bytes. Its code at byte 40 is still there, but a
  // partial row does not count.
  const Bytes cut(section.begin(), section.end() - 1);
  EXPECT_FALSE(BoardPciData::Find(cut)->SlotCodeOfRow(1));
  EXPECT_FALSE(BoardPciData::Find(Bytes{'$', 'P', 'C', 'I', 'D', 'A', 'T', 'A'}));
  Bytes at_the_end(5);
  Append(at_the_end, Bytes{'$', 'P', 'C', 'I', 'D', 'A', 'T', 'A'});
  EXPECT_FALSE(BoardPciData::Find(at_the_end));
}

TEST(RootPortBus, SlotZeroIsTheRootBusAndAMissingSlotIsAbsent) {
  host::Core core;
  // Slot 0 gets its answer before a chipset or a slot map is installed.
  const auto root = GetRootPortBus(0);
  ASSERT_TRUE(root);
  EXPECT_EQ(*root, 0);
  // Without a slot map the board's private records are not read.
  EXPECT_EQ(GetRootPortBus(33).status(), EFI_NOT_FOUND);
  virtual_board::InstallChipset();
  virtual_board::InstallPciSlotMap();
  EXPECT_EQ(GetRootPortBus(42).status(), EFI_NOT_FOUND);  // no bridge on the host
}

// The configuration space of the function at 0:29.0, the Thunderbolt controller's root port.
uint8_t thunderbolt_port[256];

EFI_STATUS EFIAPI ReadConfig(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL*, EFI_PCI_IO_PROTOCOL_WIDTH width,
                             uint64_t address, size_t, void* buffer) {
  // The width is an exponent: 0, 1 and 2 stand for 1, 2 and 4 bytes.
  const size_t size = size_t{1} << width;
  // The register is taken from the address's upper half. Below it, bits 16 to 31 hold device and
  // bus, so 0x1D is device 29 on bus 0. Other addresses read as all ones, as if nothing were
  // there.
  const auto reg = static_cast<uint8_t>(address >> 32);
  const bool at_port = ((address >> 16) & 0xFFFF) == 0x1D && ((address >> 8) & 0xFF) == 0;
  if (at_port) return std::memcpy(buffer, thunderbolt_port + reg, size), EFI_SUCCESS;
  return std::memset(buffer, 0xFF, size), EFI_SUCCESS;
}

TEST(RootPortBus, OnlyABridgeGivesItsSecondaryBus) {
  host::Core core;
  virtual_board::InstallChipset();
  virtual_board::InstallPciSlotMap();
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL bridge{};
  bridge.Pci.Read = ReadConfig;
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &bridge);
  std::memset(thunderbolt_port, 0, sizeof thunderbolt_port);
  // With a vendor id the function is present, but its header type is still 0, that of an ordinary
  // device.
  thunderbolt_port[0] = 0x86, thunderbolt_port[1] = 0x80;
  thunderbolt_port[0x19] = 5;  // a network function's register, say
  EXPECT_EQ(GetRootPortBus(42).status(), EFI_NOT_FOUND);
  // Bit 7 marks several functions and the rest is the type: 0x81 without that bit is 1, a bridge.
  // Now the 5 at 0x19 is its secondary bus.
  thunderbolt_port[0x0E] = 0x81;  // a bridge, of several functions
  const auto bus = GetRootPortBus(42);
  ASSERT_TRUE(bus);
  EXPECT_EQ(*bus, 5);
}

// Puts the entries behind a 36-byte header and writes the total size at offset 4.
Bytes Table(std::initializer_list<Bytes> entries) {
  Bytes table(36);
  std::memcpy(table.data(), "HLFT", 4);
  for (const Bytes& entry : entries) Append(table, entry);
  const auto length = static_cast<uint32_t>(table.size());
  std::memcpy(table.data() + 4, &length, 4);
  return table;
}

TEST(AcpiEntries, WalksTheChainAndStopsWhereItBreaks) {
  Bytes entry20(229);
  entry20[0] = 20;
  entry20[1] = 229;
  const Bytes short_entry = {3, 4, 0, 0};
  const Bytes long_entry = {17, 6, 0, 0, 0, 9};
  // The offset counts from the start of the table: 36 for the header, then 4 and 6 for the entries
  // passed over, makes 46.
  EXPECT_EQ(FindAcpiEntry(Table({short_entry, long_entry, entry20}), 20, 229), 46u);
  EXPECT_FALSE(FindAcpiEntry(Table({short_entry, long_entry}), 20, 229));
  // A length of 0 would keep the walk at the same entry for ever.
  EXPECT_FALSE(FindAcpiEntry(Table({Bytes{3, 0, 0, 0}, entry20}), 20, 229));  // length 0
  EXPECT_FALSE(FindAcpiEntry(Table({Bytes{3, 200, 0, 0}}), 20, 229));         // past the end
  Bytes cut_entry = {20, 100, 0, 0, 0};
  cut_entry.resize(100);
  EXPECT_FALSE(FindAcpiEntry(Table({cut_entry}), 20, 229));  // too short to fill
}

// An ACPI support service that hands out copies of one table, of exactly its bytes, and keeps
// what it is given back.
struct OneTableAcpi : EFI_ACPI_SUPPORT_PROTOCOL {
  // The table is shared by all instances and must be set before the service is asked; the
  // constructor resets only the count.
  static inline Bytes table;
  static inline int replaced = 0;

  OneTableAcpi() : EFI_ACPI_SUPPORT_PROTOCOL{Get, Set, nullptr} { replaced = 0; }

  static EFI_STATUS EFIAPI Get(EFI_ACPI_SUPPORT_PROTOCOL*, intptr_t index, void** copy,
                               uint32_t* version, size_t* handle) {
    if (index != 0) return EFI_NOT_FOUND;
    // The copy has exactly the table's size, so a read past its length leaves the allocation.
    BootServices().AllocatePool(EfiBootServicesData, table.size(), copy);
    std::memcpy(*copy, table.data(), table.size());
    *version = kVersions1bTo4;
    *handle = 1;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI Set(EFI_ACPI_SUPPORT_PROTOCOL*, const void*, bool, uint32_t, size_t*) {
    ++replaced;
    return EFI_SUCCESS;
  }
};

// A table copy is as long as its length says, header included: none of it is read beyond that.
TEST(AcpiEntries, ReadsNoTableBeyondTheLengthThatItsCopyHas) {
  host::Core core;
  OneTableAcpi acpi;
  EFI_HANDLE handle = nullptr;
  InstallProtocol<EFI_ACPI_SUPPORT_PROTOCOL>(handle, &acpi);
  Bytes entry20(229);
  entry20[0] = 20;
  entry20[1] = 229;
  const Bytes whole = Table({entry20});
  // These lengths are all shorter than the 36-byte header. The length field is changed to match,
  // so that the copy agrees with itself and is merely too short.
  for (const uint32_t length : {8u, 20u, 35u}) {
    OneTableAcpi::table.assign(whole.begin(), whole.begin() + length);
    std::memcpy(OneTableAcpi::table.data() + 4, &length, 4);
    UpdateIdlevaultAcpiEntry(nullptr);
    EXPECT_EQ(OneTableAcpi::replaced, 0) << length;
  }
  OneTableAcpi::table = whole;
  UpdateIdlevaultAcpiEntry(nullptr);
  EXPECT_EQ(OneTableAcpi::replaced, 1);
}

TEST(AcpiEntries, TheEntryIsEnabledOnlyWithTheBlockAndTheOptionAndItsTextsEnd) {
  host::Core core;
  IdlevaultDataBlock block{};
  block.enable = 1;
  block.disks[0].ahci_port = 2;
  IdlevaultAcpiEntry entry;
  // The pattern shows which fields are left alone. It also makes a text without its terminating
  // zero run on and fail the comparison.
  std::memset(&entry, 0x77, sizeof entry);
  FillIdlevaultAcpiEntry(&block, entry);
  EXPECT_EQ(entry.enable, 0);  // the option is off while its variable is missing
  EXPECT_EQ(entry.disks[0].ahci_port, 0x77);
  EXPECT_STREQ(entry.power_rail, "SATA_PWR_1");
  EXPECT_STREQ(entry.power_on, "SIO GPIO10=High");
  EXPECT_STREQ(entry.power_off, "SIO GPIO10=Low");
  EXPECT_EQ(entry.disk_count, 2);
  EXPECT_EQ(entry.length, 229u);

  const uint8_t on[2] = {1, 0};
  WriteVariable(u"IdlevaultSetupData", kBoardVariableGuid, kStoredBootVariable, on);
  FillIdlevaultAcpiEntry(&block, entry);
  EXPECT_EQ(entry.enable, 1);
  EXPECT_EQ(entry.disks[0].ahci_port, 2);
  // The option is still on here, so the missing block alone turns the entry off.
  FillIdlevaultAcpiEntry(nullptr, entry);
  EXPECT_EQ(entry.enable, 0);
}

}  // namespace
}  // namespace parlen
