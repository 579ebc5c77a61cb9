/*
 * Checks how the board finds the disks behind a power switch, records and publishes them, and how
 * a password guards the detection that setup offers. IdlevaultTest calls the board's functions
 * directly, with a port service whose answer depends on the state of the switch.
 * IdlevaultMachineTest boots a whole simulated machine with host disks and works through the
 * screens. Both read the result back from the IdlevaultData variable; the first also compares the
 * shared data block and the published ACPI table.
 */
#include "board/idlevault.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <set>

#include "board/board_support.h"
#include "boot/password_encoding.h"
#include "host/core.h"
#include "host/path_bytes.h"
#include "platform/setup_variable.h"
#include "platform/variables.h"
#include "tests/support/setup_machine.h"
#include "uefi/driver_model.h"
#include "uefi/services.h"
#include "uefi/vendor/storage_ports.h"
#include "virtual_board/board_services.h"
#include "virtual_board/chips/super_io.h"
#include "virtual_board/chipset.h"

namespace parlen {
namespace {

using namespace std::chrono_literals;

// Disks on the first SATA controller's ports; those behind the switch answer only with power.
struct TestPorts {
  struct Disk {
    uint8_t port;
    std::string model;
    bool switched;
  };
  // The protocol functions are plain pointers without a context argument, so the disks live in a
  // static list. The fixture's constructor assigns it anew, which keeps the disks of one test out
  // of the next.
  static std::vector<Disk>& disks() {
    static std::vector<Disk> list;
    return list;
  }

  // Answers in the form of a driver: a pool array of pointers, each to a pool block of its own.
  // Nothing here frees them; they pass to the caller.
  static EFI_STATUS EFIAPI Collect(uint32_t* count, PortInfoEntry*** list) {
    std::vector<PortInfoEntry> found;
    for (const Disk& disk : disks()) {
      // The switch is read at the time of the call, so two calls around a flip return different
      // lists.
      if (disk.switched && !virtual_board::SuperIo().DiskPowerOn()) continue;
      PortInfoEntry entry{0, 31, 2, disk.port, kNoPort, {}};
      // Copies at most one byte less than the field holds; the entry starts zeroed, so the last
      // byte remains the terminator.
      std::strncpy(entry.model, disk.model.c_str(), sizeof entry.model - 1);
      found.push_back(entry);
    }
    void* pool = nullptr;
    // One pointer more than there are disks keeps the request above zero bytes when no disk
    // answers.
    BootServices().AllocatePool(EfiBootServicesData, (found.size() + 1) * sizeof(void*), &pool);
    auto** entries = static_cast<PortInfoEntry**>(pool);
    for (size_t index = 0; index < found.size(); ++index) {
      BootServices().AllocatePool(EfiBootServicesData, sizeof(PortInfoEntry), &pool);
      entries[index] =
          static_cast<PortInfoEntry*>(std::memcpy(pool, &found[index], sizeof found[index]));
    }
    *count = static_cast<uint32_t>(found.size());
    *list = entries;
    return EFI_SUCCESS;
  }
  // Matches by PCI location and AHCI port and ignores the unnamed port argument. A query for
  // kNoPort is refused, as it would otherwise hit an entry that has no AHCI port.
  static EFI_STATUS EFIAPI Match(uint32_t count, PortInfoEntry** list, uint8_t bus, uint8_t device,
                                 uint8_t function, uint8_t ahci_port, uint8_t,
                                 PortInfoEntry** found) {
    for (uint32_t index = 0; index < count; ++index) {
      const PortInfoEntry& entry = *list[index];
      if (entry.bus == bus && entry.device == device && entry.function == function &&
          ahci_port != kNoPort && entry.ahci_port == ahci_port) {
        *found = list[index];
        return EFI_SUCCESS;
      }
    }
    return EFI_NOT_FOUND;
  }
  // Returns a pool copy of the whole model field, terminator included, so the caller can release
  // it apart from the entry.
  static EFI_STATUS EFIAPI GetModel(PortInfoEntry* entry, char** model) {
    void* pool = nullptr;
    BootServices().AllocatePool(EfiBootServicesData, sizeof entry->model, &pool);
    *model = static_cast<char*>(std::memcpy(pool, entry->model, sizeof entry->model));
    return EFI_SUCCESS;
  }
};

// Prepares a board on which the detection is allowed to run, with one disk that answers whatever
// the switch does. core_ is a member, so it exists before the constructor's body uses the firmware
// services.
class IdlevaultTest : public testing::Test {
 protected:
  IdlevaultTest() {
    TestPorts::disks() = {{0, "FIXED DISK", false}};
    virtual_board::InstallChipset();
    virtual_board::InstallAcpiSupport();
    virtual_board::InstallIdlevaultData();
    EFI_HANDLE handle = nullptr;
    InstallProtocol(handle, &ports_);
    ChipsetSetup chipset{};
    // This is the one setting that the refusal test takes away again; without it the detection
    // returns EFI_UNSUPPORTED.
    chipset.sata_hot_plug = 1;
    WriteVariable(kChipsetSetupName, kSetupVariableGuid, kStoredRuntimeVariable, BytesOf(chipset));
    const uint8_t on[2] = {1, 0};
    WriteVariable(u"IdlevaultSetupData", kBoardVariableGuid, kStoredBootVariable, on);
  }

  static IdlevaultDataBlock& Block() { return *LocateProtocol<IdlevaultDataBlock>(); }
  // Reads the table anew at each call, so it shows the state after the latest publication. The
  // entry is copied out because its offset in the table promises no alignment.
  static IdlevaultAcpiEntry PublishedEntry() {
    const ByteView table = virtual_board::PublishedHlftTable();
    IdlevaultAcpiEntry entry;
    std::memcpy(&entry, table.data() + *FindAcpiEntry(table, 20, sizeof entry), sizeof entry);
    return entry;
  }
  static const virtual_board::SuperIoChip& Chip() { return virtual_board::SuperIo(); }

  host::Core core_;
  PortInfoProtocol ports_{0, nullptr, TestPorts::Collect, TestPorts::Match, TestPorts::GetModel};
};

TEST_F(IdlevaultTest, TheDiskBehindTheSwitchIsRecordedAndTheSwitchIsBackWhereItWas) {
  TestPorts::disks().push_back({2, "SWITCHED DISK", true});
  const auto start = core_.events().now();
  ASSERT_EQ(DetectIdlevaultDisks(false), EFI_SUCCESS);
  // Three seconds after each of the two flips, and the progress box's glances at the keyboard.
  const auto took = core_.events().now() - start;
  EXPECT_GE(took, 6s);
  EXPECT_LT(took, 7s);

  const IdlevaultDiskRecord& disk = Block().disks[0];
  EXPECT_EQ((std::array{disk.bus, disk.device, disk.function, disk.ahci_port}),
            (std::array<uint8_t, 4>{0, 31, 2, 2}));
  EXPECT_STREQ(disk.connector, "SATA3_2");
  EXPECT_STREQ(disk.model, "SWITCHED DISK");
  const IdlevaultDiskRecord none{};
  // The disk on port 0 answers with and without power and must not take the second record, which
  // stays zero.
  EXPECT_EQ(std::memcmp(&Block().disks[1], &none, sizeof none), 0);
  EXPECT_EQ(Block().enable, 1);

  // The pin drives the level that it found, which keeps the disks powered.
  EXPECT_TRUE(Chip().DiskPowerOn());
  // Bit 0 of register 0xF0 is the direction of the pin, 0 for output, and bit 0 of 0xF1 is the
  // level it drives.
  EXPECT_EQ(Chip().Register(8, 0xF0) & 1, 0);
  EXPECT_EQ(Chip().Register(8, 0xF1) & 1, 1);
  EXPECT_EQ(Chip().refused(), 0u);

  const auto stored = ReadVariable(u"IdlevaultData", kBoardVariableGuid);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->attributes, 7u);
  EXPECT_TRUE(SameBytes(stored->data, BytesOf(Block().disks)));

  const IdlevaultAcpiEntry entry = PublishedEntry();
  EXPECT_EQ(entry.enable, 1);
  EXPECT_STREQ(entry.disks[0].connector, "SATA3_2");
  const ByteView table = virtual_board::PublishedHlftTable();
  // ACPI wants the bytes of a table to add up to 0 modulo 256. The uint8_t start value makes the
  // sum wrap at eight bits, so an entry changed without a new checksum fails here.
  EXPECT_EQ(std::accumulate(table.begin(), table.end(), uint8_t{0}), 0);
}

TEST_F(IdlevaultTest, OnlyTheFirstTwoSwitchedConnectorsAreRecordedAndLongModelsAreCut) {
  const std::string long_model(45, 'M');
  // The disks are reported in the order 5, 3, 1, but the records go by connector: 1 and 3 are
  // taken and 5 finds no room.
  TestPorts::disks() = {{5, "FIFTH", true}, {3, long_model, true}, {1, "FIRST", true}};
  ASSERT_EQ(DetectIdlevaultDisks(false), EFI_SUCCESS);
  EXPECT_STREQ(Block().disks[0].connector, "SATA3_1");
  EXPECT_STREQ(Block().disks[0].model, "FIRST");
  EXPECT_STREQ(Block().disks[1].connector, "SATA3_3");
  // The 45 letters are cut to 40. The comparison reads up to a zero, so it also shows that the cut
  // name is terminated.
  EXPECT_EQ(Block().disks[1].model, long_model.substr(0, 40));
}

TEST_F(IdlevaultTest, WithNoDiskBehindTheSwitchTheRecordsAreZeroAndTheEntryIsEnabled) {
  // Fills the block with a pattern first, so that zero records can only come from the detection
  // itself.
  std::memset(&Block(), 0x5A, sizeof Block());
  ASSERT_EQ(DetectIdlevaultDisks(false), EFI_SUCCESS);
  const auto stored = ReadVariable(u"IdlevaultData", kBoardVariableGuid);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->data, Bytes(142));
  EXPECT_EQ(PublishedEntry().enable, 1);
  EXPECT_EQ(PublishedEntry().disks[0].ahci_port, 0);
}

TEST_F(IdlevaultTest, RefusedByTheChipsetSettingsItTouchesNothing) {
  WriteVariable(kChipsetSetupName, kSetupVariableGuid, kStoredRuntimeVariable,
                BytesOf(ChipsetSetup{}));
  TestPorts::disks().push_back({2, "SWITCHED DISK", true});
  const auto start = core_.events().now();
  EXPECT_EQ(DetectIdlevaultDisks(false), EFI_UNSUPPORTED);
  // An unchanged clock shows that the refusal comes before the first three-second wait.
  EXPECT_EQ(core_.events().now(), start);
  EXPECT_FALSE(ReadVariable(u"IdlevaultData", kBoardVariableGuid));
  EXPECT_EQ(Chip().Register(8, 0xF0), 0xFF);  // the pin is still an input
  EXPECT_EQ(PublishedEntry().enable, 0);
}

TEST_F(IdlevaultTest, TheProtocolComesOnceAndItsMarkerAtEachSetupStart) {
  InstallIdlevaultProtocol();
  // The second call plays a second start of setup: it adds a marker but no second protocol. The
  // first marker sits on the handle of the protocol.
  InstallIdlevaultProtocol();
  EXPECT_EQ(LocateHandles(IdlevaultProtocol::kGuid).size(), 1u);
  const auto markers = LocateHandles(kIdlevaultReadyGuid);
  EXPECT_EQ(markers.size(), 2u);
  EXPECT_EQ(markers.front(), LocateHandles(IdlevaultProtocol::kGuid).front());
  // Without a stored password there is nothing to ask.
  EXPECT_EQ(LocateProtocol<IdlevaultProtocol>()->CheckPassword(u"IdlevaultPassword"),
            EFI_UNSUPPORTED);
  WriteVariable(u"IdlevaultPassword", kBoardVariableGuid, kStoredRuntimeVariable, Bytes(16));
  EXPECT_EQ(CheckIdlevaultPassword(u"IdlevaultPassword"), EFI_UNSUPPORTED);
}

// The first SATA controller, where the host's disks hang, so that the board's port service finds
// them as it does in the virtual PC.
void InstallSataController() {
  // Static, because the handle database keeps this address after the function has returned.
  static EFI_PCI_IO_PROTOCOL controller{};
  // The lambdas capture nothing, so they convert to the plain function pointers that the protocol
  // holds.
  controller.Pci.Read = [](EFI_PCI_IO_PROTOCOL*, EFI_PCI_IO_PROTOCOL_WIDTH, uint32_t, size_t count,
                           void* buffer) EFIAPI {
    std::memset(buffer, 0, count);
    return EFI_SUCCESS;
  };
  controller.Pci.Write = [](EFI_PCI_IO_PROTOCOL*, EFI_PCI_IO_PROTOCOL_WIDTH, uint32_t, size_t,
                            void*) EFIAPI { return EFI_SUCCESS; };
  controller.Mem.Read = [](EFI_PCI_IO_PROTOCOL*, EFI_PCI_IO_PROTOCOL_WIDTH, uint8_t, uint64_t,
                           size_t, void*) EFIAPI { return EFI_UNSUPPORTED; };
  controller.GetLocation = [](EFI_PCI_IO_PROTOCOL*, size_t* segment, size_t* bus, size_t* device,
                              size_t* function) EFIAPI {
    *segment = *bus = 0, *device = 31, *function = 2;
    return EFI_SUCCESS;
  };
  // The path names device 31, function 2, the same place that GetLocation reports. Both have to
  // agree for a disk below this path to be matched with its controller.
  static const Bytes path = host::MakePath(host::PciFunction(31, 2));
  EFI_HANDLE handle = nullptr;
  BootServices().InstallProtocolInterface(&handle, &EFI_DEVICE_PATH_PROTOCOL::kGuid,
                                          EFI_NATIVE_INTERFACE, const_cast<uint8_t*>(path.data()));
  // Goes onto the handle that the path's installation created, so that a caller can get from the
  // one protocol to the other.
  InstallProtocol(handle, &controller);
}

// Adds a disk on port 0, which is always powered, and one on port 2 behind the switch; the models
// tell a test which of them was recorded.
class IdlevaultMachineTest : public test::SetupMachine {
 protected:
  IdlevaultMachineTest() {
    for (const uint8_t port : {0, 2}) {
      host::Disk& disk = machine_.AddDisk(host::DiskKind::kSata, port);
      disk.serial = "SERIAL" + std::to_string(port);
      disk.model = port == 2 ? "BEHIND THE SWITCH" : "ALWAYS ON";
    }
    machine_.AddDriver([](host::Core&) { InstallSataController(); });
  }
  host::VariableStore& nvram() { return machine_.variables(); }
  // Empty as long as nothing is stored, which the tests take as the sign that no detection has
  // finished. Otherwise it loads the first record from the front of the variable.
  std::optional<IdlevaultDiskRecord> FirstRecord() {
    const auto* stored = nvram().Find(u"IdlevaultData", kBoardVariableGuid);
    if (!stored) return std::nullopt;
    return Load<IdlevaultDiskRecord>(stored->data);
  }
  void Enter(std::u16string_view text) {
    machine_.Type(text);
    machine_.Press(test::keys::kEnter);
  }
};

TEST_F(IdlevaultMachineTest, AskedForAtTheLastBootTheDetectionRunsOnceAtThisOne) {
  // Leaves the request that an earlier boot would have stored. The test waits for it to vanish,
  // and by then the record has been written.
  nvram().Set(u"IdlevaultInit", kBoardVariableGuid, Bytes{1}, kStoredBootVariable);
  machine_.PowerOn();
  ASSERT_TRUE(
      machine_.RunUntil([&] { return !nvram().Find(u"IdlevaultInit", kBoardVariableGuid); }, 30s));
  const auto record = FirstRecord();
  ASSERT_TRUE(record);
  EXPECT_STREQ(record->connector, "SATA3_2");
  EXPECT_STREQ(record->model, "BEHIND THE SWITCH");
  EXPECT_TRUE(virtual_board::SuperIo().DiskPowerOn());
}

TEST_F(IdlevaultMachineTest, TheToolsItemAsksForThePasswordThatSecuritySetAndThenDetects) {
  EnterSetup();
  GoToTab(u"Security");
  Open(u"Idlevault Password");
  Enter(u"Saver");
  // The confirmation differs from the first entry in case and is still accepted, since the
  // encoding ignores case.
  Enter(u"saver");
  SaveAndReset();
  const auto* stored = nvram().Find(u"IdlevaultPassword", kBoardVariableGuid);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->attributes, 3u) << "hidden from the operating system";
  // The board's one password encoding, which is a digest.
  std::u16string digest(u"saver\0\0\0", 8);
  HashPassword(digest);
  EXPECT_TRUE(SameBytes(stored->data, ElementBytes(std::span(digest))));

  EnterSetup();
  GoToTab(u"Tools");
  Open(u"Idlevault Disk Detection");
  ASSERT_TRUE(Shows(u"Enter Password"));
  Enter(u"wrong");
  EXPECT_TRUE(Shows(u"Invalid Password"));
  machine_.Press(test::keys::kEnter);
  EXPECT_FALSE(FirstRecord());

  // The Enter before this one closed the message; the focus is still on the item, so this one asks
  // for the password again.
  machine_.Press(test::keys::kEnter);
  Enter(u"saver");
  EXPECT_TRUE(Shows(u"Please wait while detecting the HDD Configuration"));
  // The detection waits twice for three seconds, so nothing is stored after 3 seconds and the
  // record is there after 8.
  machine_.RunFor(3s);
  EXPECT_FALSE(FirstRecord()) << "the detection takes six seconds";
  machine_.RunFor(5s);
  EXPECT_FALSE(Shows(u"Please wait while detecting the HDD Configuration"));
  const auto record = FirstRecord();
  ASSERT_TRUE(record);
  EXPECT_STREQ(record->connector, "SATA3_2");
}

TEST_F(IdlevaultMachineTest, RefusedByTheChipsetSettingsItDetectsAtTheNextBootInstead) {
  nvram().Set(kChipsetSetupName, kSetupVariableGuid, BytesOf(ChipsetSetup{}),
              kStoredRuntimeVariable);
  EnterSetup();
  GoToTab(u"Tools");
  Open(u"Idlevault Disk Detection");
  EXPECT_TRUE(Shows(u"UEFI is going to reboot system"));
  machine_.Press(test::keys::kEnter);
  // The machine stays stopped at the reset, which lets the test look at the variables between the
  // two boots: the request is stored, a record is not.
  ASSERT_TRUE(machine_.RunUntilStopped());
  EXPECT_EQ(machine_.reset_request(), EfiResetCold);
  EXPECT_TRUE(nvram().Find(u"IdlevaultInit", kBoardVariableGuid));
  EXPECT_FALSE(FirstRecord());

  machine_.PowerOn();
  ASSERT_TRUE(
      machine_.RunUntil([&] { return !nvram().Find(u"IdlevaultInit", kBoardVariableGuid); }, 30s));
  ASSERT_TRUE(FirstRecord());
  EXPECT_STREQ(FirstRecord()->connector, "SATA3_2");
}

}  // namespace
}  // namespace parlen
