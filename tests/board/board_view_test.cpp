/*
 * Compares the report on the board's configuration with the text it should have. The fixture
 * combines the virtual board's chips with its own records for the processor, the USB devices and a
 * network card, and installs them before a test asks for the report. One test then damages memory
 * module data, and another runs on a board where each read gives all ones. The report's labels
 * come from the string database, so the strings are registered first.
 */
#include "board/board_view/board_view.h"

#include <gtest/gtest.h>

#include "board/board_view/hotspot_table.h"
#include "board/board_view/hotspots.h"
#include "host/built_files.h"
#include "host/core.h"
#include "platform/hii_strings.h"
#include "platform/setup_variable.h"
#include "uefi/network.h"
#include "uefi/services.h"
#include "uefi/vendor/board_hardware.h"
#include "uefi/vendor/usb_host_info.h"
#include "virtual_board/chipset.h"
#include "virtual_board/memory_modules.h"
#include "virtual_board/pci_slots.h"
#include "virtual_board/settings.h"

namespace parlen {
namespace {

constexpr EFI_GUID kSioStatusGuid = Guid("5820DE98-FC8E-4B0B-A4B9-0A940D162A7E");

// The labels are the driver's own strings.
void RegisterDriverStrings() {
  // The database belongs to the host core, which must exist before this is called. A failed
  // assertion leaves only this function, not the test.
  auto* database = LocateProtocol<EFI_HII_DATABASE_PROTOCOL>();
  EFI_HII_HANDLE handle = nullptr;
  const auto* list =
      reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(host::BuiltPackageList().data());
  ASSERT_EQ(database->NewPackageList(database, list, nullptr, &handle), EFI_SUCCESS);
  SetOwnHiiHandle(handle);
}

// A board whose processor, USB devices and Super-I/O devices are known: the chips of the virtual
// board, and records of our own for the rest.
class BoardReportTest : public testing::Test {
 protected:
  BoardReportTest() {
    RegisterDriverStrings();
    virtual_board::InstallChipset();
    virtual_board::InstallPciSlotMap();
    cpu_.BrandString = "Test CPU @ 3.00GHz";
    cpu_.ClockMhz = 3000;
    cpu_.Caches = caches_;
    EFI_HANDLE handle = nullptr;
    InstallProtocol(handle, &cpu_service_);
    // A stick on port 13 of the controller at 0:20.0, and a hub on port 3 with a keyboard.
    usb_->Controllers = controller_list_;
    usb_->ControllerCount = 1;
    AddUsb(1,
           {.Flags = 2,
            .Kind = 4,
            .VendorId = 0x0781,
            .Address = 1,
            .Controller = 1,
            .ParentAddress = 0x80,
            .Port = 13},
           "Cruzer Blade");
    AddUsb(2,
           {.Flags = 2,
            .Kind = 3,
            .VendorId = 0x0424,
            .Address = 2,
            .Controller = 1,
            .ParentAddress = 0x80,
            .Port = 3},
           "Hub");
    // The parent is address 2, the hub, and not the controller's 0x80. The report gives the
    // keyboard under USB3_4 and leaves the hub itself out, while the stick on port 13 appears
    // under USB_1.
    AddUsb(3,
           {.Flags = 2,
            .Kind = 1,
            .VendorId = 0x046D,
            .Address = 3,
            .Controller = 1,
            .ParentAddress = 2,
            .Port = 1,
            .SubKind = 1},
           "USB Keyboard");
    // Installing on a null handle creates a new one and stores it in the variable. Clearing it
    // first puts the next service on a handle of its own.
    handle = nullptr;
    InstallProtocol(handle, &usb_service_);
    // The serial port and a PS/2 keyboard.
    core_.variables().Set(u"SIO_DEV_STATUS_VAR", kSioStatusGuid, BytesOf(uint16_t{0x0401}));
    // A network card with its cable in.
    network_mode_.MediaPresentSupported = network_mode_.MediaPresent = true;
    // The status call succeeds without touching the mode, so the cable's state stays what the test
    // sets.
    network_.GetStatus = NetworkStatus;
    network_.Mode = &network_mode_;
    handle = nullptr;
    InstallProtocol(handle, &network_);
  }

  void AddUsb(size_t index, UsbDeviceRecord record, std::string_view product) {
    // At most size - 1 characters are copied into a zeroed field, so the name always ends with a
    // zero.
    product.copy(record.Product, sizeof record.Product - 1);
    usb_->Devices[index] = record;
  }

  // Declared before the records below, so it is destroyed after them.
  host::Core core_;
  static EFI_STATUS EFIAPI GetInfo(CpuInfoProtocol*, uint64_t, CpuInfoRecord** record) {
    *record = &cpu_;
    return EFI_SUCCESS;
  }
  // Static because GetInfo, a plain function pointer in the protocol, has no fixture object to
  // reach it through. The constructor fills it in anew for each test.
  static inline CpuInfoRecord cpu_{};
  static EFI_STATUS EFIAPI NetworkStatus(EFI_SIMPLE_NETWORK_PROTOCOL*, uint32_t*, void**) {
    return EFI_SUCCESS;
  }
  // The report's 8448 KB are 256 + 8192. The 32 KB of the first entry, whose second value is 1 and
  // not 3, are left out.
  CpuCacheEntry caches_[4] = {{1, 1, {}, 32, {}}, {1, 3, {}, 256, {}}, {1, 3, {}, 8192, {}}, {}};
  CpuInfoProtocol cpu_service_{GetInfo};
  std::unique_ptr<UsbHostData> usb_ = std::make_unique<UsbHostData>();
  // The device number stands above three function bits: 20 * 8 is 0xA0, for 0:20.0.
  UsbControllerEntry controller_{.Number = 1, .Reserved = {}, .PciId = 0x00A0};
  UsbControllerEntry* controller_list_[1] = {&controller_};
  // Members are built in the order of their declaration, so usb_ has to stand above this one.
  UsbHostInfoProtocol usb_service_{0, usb_.get()};
  EFI_SIMPLE_NETWORK_MODE network_mode_{};
  EFI_SIMPLE_NETWORK_PROTOCOL network_{};
};

TEST_F(BoardReportTest, TellsWhatTheBoardHoldsLineByLine) {
  const std::u16string expected =
      u"System Configuration:\n"
      u"Processor Type: Test CPU @ 3.00GHz\n"
      u"Frequency: 3000 Mhz\n"
      u"Cache Size: 8448 KB\n"
      u"DIMM_A1 Samsung  8192MB 1066MHz (DDR4-2133) 15-15-15-36\n"
      u"DIMM_A2 Micron  2048MB 1200MHz (DDR4-2400) 17-17-17-39\n"
      u"DIMM_B1 G.Skill  16384MB 1066MHz (DDR4-2133) 15-15-15-36\n"
      u"        XMP2.0 Profile 1: 1733MHz (DDR4-3466) 16-18-18-38\n"
      u"        XMP2.0 Profile 2: 1600MHz (DDR4-3200) 16-18-18-38\n"
      u"Line Out Connected\n"
      u"Front Headphone Connected\n"
      u"COM Enabled\n"
      u"PS/2 Keyboard Connected\n"
      u"USB_2 Empty\n"
      u"USB_1 SanDisk Corp. Mass Storage\n"
      u"  Cruzer Blade\n"
      u"USB3_2 Empty\n"
      u"USB3_1 Empty\n"
      u"USB_C Empty\n"
      u"USB3_4 Logitech, Inc. Keyboard\n"
      u"  USB Keyboard\n"
      u"USB3_3 Empty\n"
      u"USB3_6 Empty\n"
      u"USB3_5 Empty\n"
      u"USB_E Empty\n"
      u"F_USB1 Port 2 Empty\n"
      u"F_USB1 Port 1 Empty\n"
      u"F_USB2 Port 2 Empty\n"
      u"F_USB2 Port 1 Empty\n"
      u"F_USB3_1 Port 1 Empty\n"
      u"F_USB3_1 Port 2 Empty\n"
      u"F_USB3_2 Port 1 Empty\n"
      u"F_USB3_2 Port 2 Empty\n"
      u"LAN_1 Connected at link speed 1000Mbps\n"
      u"LAN_2 Disconnected\n";
  EXPECT_EQ(GetSystemConfigurationText(), expected);
  // The rows that lost to an alternative stay dropped: the same report again.
  EXPECT_EQ(GetSystemConfigurationText(), expected);

  // The onboard port's link is the network card's.
  network_mode_.MediaPresent = false;
  // The installed protocol points to this very mode, so the change shows at the next report
  // without a new installation.
  EXPECT_NE(GetSystemConfigurationText().find(u"LAN_1 Disconnected\n"), std::u16string::npos);
}

TEST_F(BoardReportTest, NamesOnlyTheMakerOfAModuleWhoseEepromIsNoSoundDdr4One) {
  std::array<uint8_t, 512> erased;
  erased.fill(0xFF);
  auto damaged = virtual_board::BuildSpdImage(*virtual_board::InstalledModules()[1]);
  // One timing byte makes the whole timing unusable, while the bytes that name the maker stay as
  // they were.
  damaged[24] = 0xF0;  // tAA
  core_.variables().Set(u"Spd0", virtual_board::kVirtualBoardGuid, erased);
  core_.variables().Set(u"Spd1", virtual_board::kVirtualBoardGuid, damaged);
  // One connected piece of text checks three modules. The line end right after DIMM_A1 shows that
  // an erased EEPROM does not even give a maker, DIMM_A2 keeps its maker alone, and DIMM_B1 is
  // still described in full.
  EXPECT_NE(GetSystemConfigurationText().find(u"Cache Size: 8448 KB\n"
                                              u"DIMM_A1\n"
                                              u"DIMM_A2 Micron\n"
                                              u"DIMM_B1 G.Skill  16384MB"),
            std::u16string::npos);
}

// Reads all ones where nothing answers, and counts the memory writes.
struct EmptyBoard : BoardHardwareProtocol {
  uint32_t writes = 0;

  EmptyBoard()
      : BoardHardwareProtocol{.ReadPort = ReadPort,
                              .WritePort = WritePort,
                              .ReadMemory = Read,
                              .WriteMemory = Write} {}
  static uint32_t EFIAPI ReadPort(BoardHardwareProtocol*, uint16_t, uint8_t) { return UINT32_MAX; }
  // Port writes are accepted without being counted; the test's claim is about memory writes.
  static void EFIAPI WritePort(BoardHardwareProtocol*, uint16_t, uint8_t, uint32_t) {}
  static uint32_t EFIAPI Read(BoardHardwareProtocol*, uint64_t, uint8_t) { return UINT32_MAX; }
  static void EFIAPI Write(BoardHardwareProtocol* self, uint64_t, uint8_t, uint32_t) {
    ++static_cast<EmptyBoard*>(self)->writes;
  }
};

TEST(BoardReportWithoutChipsTest, WritesNoRegisterOfADeviceThatIsNotThere) {
  host::Core core;
  RegisterDriverStrings();
  EmptyBoard board;
  core.handles().Install<BoardHardwareProtocol>(&board);
  // The slot map is there but no chipset, so devices are looked for on a board where none of them
  // answers.
  virtual_board::InstallPciSlotMap();
  const std::u16string report = GetSystemConfigurationText();
  EXPECT_EQ(report.find(u"DIMM"), std::u16string::npos);
  // All ones must be taken for a missing device. Read as register bits, they would also have the
  // link bit set and report a connection.
  EXPECT_NE(report.find(u"LAN_1 Disconnected\n"), std::u16string::npos);
  EXPECT_EQ(board.writes, 0u);
}

}  // namespace
}  // namespace parlen
