#include "boot/boot_slots.h"

#include <gtest/gtest.h>

#include "post/boot_slot_menus.h"
#include "tests/post/menu_fixture.h"
#include "tests/support/fake_usb_stick.h"
#include "uefi/storage.h"
#include "virtual_board/settings.h"

namespace parlen::test {
namespace {

constexpr uint8_t kAta = 0, kUsb = 1, kPath = 3;

Bytes SlotRecord(uint8_t type, bool is_default, std::u16string_view name, ByteView key) {
  Bytes record{1, type, is_default};
  Append(record, ElementBytes(name));
  record.resize(67);
  Append(record, key);
  record.resize(record.size() + 38);
  return record;
}

Bytes SerialKey(std::string_view serial) {
  Bytes key(serial.begin(), serial.end());
  key.resize(32);
  return key;
}

class BootSlotsTest : public MenuFixture {
 protected:
  static std::u16string NameOf(int slot) { return UnicodeSPrint(u"HlvOP%02d", slot); }
  Bytes Stored(int slot) {
    return variables().Get(NameOf(slot), kBoardVariableGuid).value_or(Bytes());
  }
  void Store(int slot, ByteView record) {
    variables().Set(NameOf(slot), kBoardVariableGuid, record);
  }

  void Start(uint16_t timeout) {
    booted_.clear();
    variables().Set(kSetupVariableName, kSetupVariableGuid, BytesOf(setup_));
    SetNumbers(variables(), u"Timeout", {timeout});
    machine_.PowerOn();
  }
  void StartPicker(uint8_t seconds) {
    setup_.boot_picker = true;
    setup_.picker_countdown = seconds != 0;
    setup_.picker_seconds = seconds;
    stay_in_loader_ = true;
    Start(0);
  }
  void StartAndWait() {
    Start(0xFFFF);
    machine_.Run(AttachBootSlotProtocol);
  }

  // Slot n stands for option n.
  void AddSlots(uint16_t count, uint16_t standard) {
    for (uint16_t n = 0; n < count; ++n) {
      AddOption(n, u"Option");
      Store(n, SlotRecord(kPath, n == standard, UnicodeSPrint(u"Tile %d", n), PathOf(n)));
    }
  }

  void Configure(uint8_t slot, std::initializer_list<host::Key> keys = {}) {
    machine_.Run([=, this] { status_ = Table().Configure(slot); });
    machine_.Press(keys);
  }
  static BootSlotProtocol& Table() { return *LocateProtocol<BootSlotProtocol>(); }

  // The left edge of the column in which the name is centred, give or take its side bearings.
  int ColumnOf(std::u16string_view name) {
    const auto found = FindText(machine_.display(), name);
    return found.empty() ? -1 : found[0].x + (found[0].width - 197) / 2;
  }

  parlen::Setup setup_ = virtual_board::DefaultSetup();
  EFI_STATUS status_ = EFI_NOT_READY;
};

TEST_F(BootSlotsTest, ABoundOptionBootsThroughThePickerWhateverItsPlaceBecomes) {
  AddOption(1, u"Secret", LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN);
  SetBootOption(variables(), 2, LoadOption(u"Long form", disk_.PathOf(FileOf(1))));
  for (uint16_t n = 3; n < 13; ++n) AddOption(n, UnicodeSPrint(u"System %d", n));
  StartAndWait();
  Configure(2);
  EXPECT_FALSE(Shows(u"Secret"));
  EXPECT_FALSE(Shows(u"Long form"));
  machine_.Press({keys::kPageDown, keys::kEnter, keys::kEnter});
  EXPECT_EQ(status_, EFI_SUCCESS);
  EXPECT_EQ(Stored(2), SlotRecord(kPath, false, u"Boot Device 3", PathOf(12)));
  EXPECT_EQ(variables().Find(NameOf(2), kBoardVariableGuid)->attributes, 7u);
  EXPECT_EQ(Table().Rows[2].BootNowIndex, 11);
  EXPECT_EQ(std::u16string(Table().Rows[2].DeviceName), u"System 12");

  variables().Erase(u"Boot0003", EFI_GLOBAL_VARIABLE);
  StartPicker(0);
  EXPECT_EQ(WaitForBoot(20s), kNothing);
  machine_.Press(keys::kEnter);
  EXPECT_EQ(WaitForBoot(), 12);
}

TEST_F(BootSlotsTest, ABoundSlotBecomesTheOnlyDefaultIsRenamedAndDeleted) {
  AddSlots(2, 0);
  Store(7, SlotRecord(kAta, true, u"Absent", SerialKey("GONE")));
  StartAndWait();
  Configure(1, {keys::kEnter});
  EXPECT_EQ(Stored(0), SlotRecord(kPath, false, u"Tile 0", PathOf(0)));
  EXPECT_EQ(Stored(7), SlotRecord(kAta, false, u"Absent", SerialKey("GONE")));
  Configure(1, {keys::kDown, keys::kDown, keys::kEnter, keys::kEnd, u'x', keys::kEnter});
  EXPECT_EQ(Stored(1), SlotRecord(kPath, true, u"Tile 1x", PathOf(1)));

  Configure(2);
  EXPECT_TRUE(Shows(u"No more boot device is supported"));
  machine_.Press(keys::kEnter);
  Configure(1, {keys::kDown, keys::kEnter});
  EXPECT_EQ(Stored(1), Bytes());
  EXPECT_EQ(Table().Rows[1].SlotName[0], 0);

  Configure(1, {keys::kEnter, keys::kEscape});
  EXPECT_EQ(status_, EFI_ABORTED);
  variables().RefuseWritesTo(NameOf(1));
  Configure(1, {keys::kEnter, keys::kEnter});
  EXPECT_TRUE(Shows(u"could not be saved"));
  machine_.Press(keys::kEnter);
  EXPECT_EQ(status_, EFI_WRITE_PROTECTED);
  EXPECT_EQ(Table().Rows[1].SlotName[0], 0);
  Configure(8);
  EXPECT_EQ(status_, EFI_INVALID_PARAMETER);
}

TEST_F(BootSlotsTest, DamagedRecordsAndAbsentDevicesAreNotOffered) {
  AddOption(1, u"One");
  const Bytes sound = SlotRecord(kPath, false, u"Cut", PathOf(1));
  Store(0, ByteView(sound).first(40));
  Store(1, ByteView(sound).first(100));
  Store(2, SlotRecord(kAta, false, u"Path as serial", PathOf(1)));
  Store(3, SlotRecord(kPath, false, u"Serial as path", SerialKey("QM00001")));
  Store(4, SlotRecord(kPath, false, u"", PathOf(1)));
  Store(5, SlotRecord(kPath, false, u"Absent", PathOf(2)));
  StartPicker(0);
  EXPECT_EQ(WaitForBoot(), 1);
  EXPECT_NE(Stored(5), Bytes());

  Store(6, SlotRecord(kPath, false, std::u16string(32, u'W'), PathOf(1)));
  StartPicker(0);
  EXPECT_NEAR(ColumnOf(u"W..."), 512, 100);
  EXPECT_EQ(std::u16string(Table().Rows[6].SlotName), std::u16string(31, u'W'));
}

// Serial numbers as devices give them: padded, and for ATA with the bytes of each word swapped.
EFI_STATUS EFIAPI IdentifyAta(EFI_DISK_INFO_PROTOCOL*, void* data, uint32_t*) {
  std::memcpy(static_cast<uint8_t*>(data) + 20, "  DW1-32547698BADCFE", 20);
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI IdentifyBlank(EFI_DISK_INFO_PROTOCOL*, void* data, uint32_t* size) {
  std::memset(data, ' ', *size);
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI IdentifyNothing(EFI_DISK_INFO_PROTOCOL*, void*, uint32_t*) {
  return EFI_NOT_FOUND;
}

TEST_F(BootSlotsTest, LegacyDevicesAreKnownByTheirOwnSerialNumbers) {
  host::Disk& ata = machine_.AddDisk(host::DiskKind::kSata, 1);
  host::Disk& blank = machine_.AddDisk(host::DiskKind::kSata, 2);
  host::Disk& stick = machine_.AddDisk(host::DiskKind::kUsb, 0);
  FakeUsbStick usb;
  usb.language = USB_US_LANG_ID;
  usb.serial = u"0123456789012345678901234567890123456789";
  machine_.AddDriver([&](host::Core&) {
    static constexpr EFI_DISK_INFO_PROTOCOL kAtaInfo{.Identify = IdentifyAta},
        kBlankInfo{.Identify = IdentifyBlank}, kUsbInfo{.Identify = IdentifyNothing};
    const auto install = [](host::Disk& disk, const auto& protocol) {
      EFI_HANDLE handle = disk.handle();
      InstallProtocol(handle, &protocol);
    };
    install(ata, kAtaInfo);
    install(blank, kBlankInfo);
    install(stick, kUsbInfo);
    install(stick, static_cast<EFI_USB_IO_PROTOCOL&>(usb));
  });
  setup_.legacy_bios = true;
  Store(7, SlotRecord(kAta, true, u"Any disk", SerialKey("")));
  StartAndWait();
  Configure(0, {keys::kEnter, keys::kEnter});
  Configure(1, {keys::kEnter, keys::kEnter});
  EXPECT_EQ(Stored(0), SlotRecord(kAta, false, u"Boot Device 1", SerialKey("WD-123456789ABCDE")));
  EXPECT_EQ(Stored(1), SlotRecord(kUsb, false, u"Boot Device 2",
                                  SerialKey("0123456789012345678901234567890")));
  EXPECT_TRUE(FindUnboundDevices().empty());

  StartPicker(1);
  EXPECT_FALSE(Shows(u"Any disk"));
  EXPECT_TRUE(
      machine_.RunUntil([&] { return machine_.text_screen().Shows(u"priority 0000: P1:"); }, 3s));
}

TEST_F(BootSlotsTest, TheCountdownBootsTheDefaultTile) {
  AddSlots(3, 2);
  StartPicker(5);
  EXPECT_NEAR(ColumnOf(u"Tile 0"), 216, 2);
  EXPECT_NEAR(ColumnOf(u"Tile 2"), 610, 2);
  EXPECT_EQ(machine_.display().Pixel(610 + 12, 360), 0xFFD000u) << "the highlight frame";
  EXPECT_TRUE(Shows(u"UEFI will continue to boot after 5 seconds."));
  EXPECT_EQ(WaitForBoot(4500ms), kNothing);
  EXPECT_TRUE(Shows(u"UEFI will continue to boot after 1 seconds."));
  EXPECT_EQ(WaitForBoot(1s), 2);
}

TEST_F(BootSlotsTest, AKeyStopsTheCountdownAndEscStillBootsTheDefault) {
  AddSlots(3, 2);
  machine_.options().modes = {{800, 600}};
  StartPicker(5);
  EXPECT_TRUE(Shows(u"Tile 2"));
  EXPECT_TRUE(Shows(u"after 5 seconds."));
  machine_.Press(keys::kLeft);
  EXPECT_EQ(WaitForBoot(10s), kNothing);
  machine_.Press(keys::kEscape);
  EXPECT_EQ(WaitForBoot(), 2);
}

TEST_F(BootSlotsTest, FourOfManyTilesShowAndKeysAndArrowsMoveTheWindow) {
  AddSlots(6, 5);
  StartPicker(5);
  EXPECT_NEAR(ColumnOf(u"Tile 2"), 118, 2);
  machine_.Press({keys::kHome, keys::kLeft});
  machine_.Press(keys::kRight, 4);
  EXPECT_NEAR(ColumnOf(u"Tile 1"), 118, 2);
  machine_.Click(965, 360);
  EXPECT_NEAR(ColumnOf(u"Tile 2"), 118, 2);
  machine_.Click(118 + 197 + 5, 360);
  EXPECT_EQ(WaitForBoot(), 3);
}

}  // namespace
}  // namespace parlen::test
