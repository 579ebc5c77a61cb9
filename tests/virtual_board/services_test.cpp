#include "uefi/services.h"

#include <gtest/gtest.h>

#include "board/super_io.h"
#include "host/core.h"
#include "host/path_bytes.h"
#include "platform/hardware.h"
#include "platform/variables.h"
#include "tests/support/boot_variables.h"
#include "virtual_board/boot_list.h"
#include "virtual_board/chipset.h"
#include "virtual_board/console_control.h"
#include "virtual_board/pointer_events.h"
#include "virtual_board/settings.h"
#include "virtual_board/sio_device_status.h"

namespace parlen::virtual_board {
namespace {

using namespace std::chrono_literals;
using test::Numbers;

// One boot with loaders on the SATA disks at these ports; gives BootOrder afterwards.
Numbers BootWith(host::Persistent& machine, std::initializer_list<uint8_t> ports) {
  machine.disks.clear();
  host::Core core({}, &machine);
  for (const uint8_t port : ports) {
    core.AddDisk(host::DiskKind::kSata, port).AddFile(EFI_REMOVABLE_MEDIA_FILE_NAME, {1});
  }
  core.AddDisk(host::DiskKind::kUsb);  // Nothing to boot on it.
  UpdateBootOptions(DefaultSetup());
  return test::GetNumbers(machine.variables, u"BootOrder");
}

TEST(BootList, FollowsTheDisksAndLeavesOrderAndForeignOptionsAlone) {
  host::Persistent machine;
  const Bytes foreign =
      test::LoadOption(u"Installed system", test::NodePath(4, 4, Bytes{'a', 0, 0, 0}));
  test::SetBootOption(machine.variables, 1, foreign);
  test::SetNumbers(machine.variables, u"BootOrder", {1});
  EXPECT_EQ(BootWith(machine, {0, 1}), (Numbers{1, 0, 2}));

  test::SetNumbers(machine.variables, u"BootOrder", {2, 1, 0});
  const size_t flash_writes = machine.variables.flash_writes();
  EXPECT_EQ(BootWith(machine, {0, 1}), (Numbers{2, 1, 0}));
  EXPECT_EQ(machine.variables.flash_writes(), flash_writes);

  // Both disks go, but meanwhile a system has taken the number of one of them.
  test::SetBootOption(machine.variables, 2, foreign);
  EXPECT_EQ(BootWith(machine, {}), (Numbers{2, 1}));
  EXPECT_EQ(machine.variables.Get(u"Boot0002", EFI_GLOBAL_VARIABLE), foreign);
  EXPECT_FALSE(machine.variables.Find(u"Boot0000", EFI_GLOBAL_VARIABLE));
}

TEST(ConsoleControl, KeepsTextOffTheScreenInGraphicsModeUntilALoaderStarts) {
  host::Core core;
  InstallConsoleControl();
  const auto shows = [&](const char16_t* text) {
    SystemTable().ConOut->OutputString(SystemTable().ConOut, text);
    return core.text_screen().Shows(text);
  };
  EXPECT_TRUE(shows(u"first"));
  SetScreenMode(ConsoleMode::kGraphics);
  EXPECT_FALSE(shows(u"second"));
  core.events().SignalGroup(EFI_EVENT_GROUP_READY_TO_BOOT);
  EXPECT_TRUE(shows(u"third"));
}

TEST(Chipset, TheTimerAnswersOnceTheBridgeDecodesItAndKeepsTime) {
  host::Core core;
  InstallChipset();
  EXPECT_EQ(ReadPort<uint32_t>(0x408), 0xFFFFFFFF);
  EnableAcpiIo();
  EXPECT_EQ(ReadPciConfig16(0, 31, 0, 0x40), 0x400);
  const host::Duration start = core.events().now();
  StallMicroseconds(5'000'000);
  EXPECT_NEAR((core.events().now() - start) / 1ms, 5000, 1);
}

uint16_t SioDeviceStatus() {
  RecordSioDeviceStatus();
  const auto variable =
      ReadVariable(u"SIO_DEV_STATUS_VAR", Guid("5820DE98-FC8E-4B0B-A4B9-0A940D162A7E"));
  return variable ? Load<uint16_t>(variable->data).value_or(0xFFFF) : 0xFFFF;
}

// A device of the keyboard controller, as the firmware's ISA bus lists it.
Bytes Ps2Path(uint16_t id) {
  return host::MakePath(
      {{ACPI_DEVICE_PATH, ACPI_DP, host::ToBytes(BytesOf(uint64_t{0x0A0341D0}))},
       {ACPI_DEVICE_PATH, ACPI_DP, host::ToBytes(BytesOf(uint64_t{id} << 16 | 0x41D0))}});
}

TEST(SioDeviceStatus, FollowsTheChipsSwitchesAndTheDevicesThatTheirDriversFound) {
  host::Core core;
  InstallChipset();
  EXPECT_EQ(SioDeviceStatus(), 0x0001);  // the serial port, and nothing on the keyboard controller

  const Bytes keyboard = Ps2Path(0x0303), mouse = Ps2Path(0x0F03);
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL input{};
  EFI_HANDLE keyboard_handle = nullptr, mouse_handle = nullptr, bare_keyboard = nullptr;
  InstallProtocol(keyboard_handle, host::AsPath(keyboard));
  InstallProtocol(keyboard_handle, &input);
  InstallProtocol(mouse_handle, host::AsPath(mouse));
  EXPECT_EQ(SioDeviceStatus(), 0x4401);
  // A keyboard whose driver did not start is not there.
  BootServices().UninstallProtocolInterface(keyboard_handle, &EFI_SIMPLE_TEXT_INPUT_PROTOCOL::kGuid,
                                            &input);
  InstallProtocol(bare_keyboard, host::AsPath(keyboard));
  EXPECT_EQ(SioDeviceStatus(), 0x4001);

  SelectSioDevice(0x02);
  WriteSioRegister(0x30, 0);
  SelectSioDevice(0x03);
  WriteSioRegister(0x30, 1);
  SelectSioDevice(0x05);
  WriteSioRegister(0x30, 0);
  EXPECT_EQ(SioDeviceStatus(), 0x0002);
}

TEST(PointerEvents, ReportsAMoveBeforeEachPressAndBothEndsOfADrag) {
  PointerEvents events;
  events.Add({10, 10}, true, false, false);
  for (const uint32_t y : {20, 30, 40, 50}) events.Add({10, y}, true, false, false);
  events.Add({10, 50}, false, false, false);
  events.Add({90, 90}, false, true, false);
  using enum PointerEvent;
  for (const auto& [event, y] : {std::pair{kNone, 10U},
                                 {kLeftClick, 10U},
                                 {kLeftDrag, 20U},
                                 {kLeftDrag, 50U},
                                 {kLeftRelease, 50U},
                                 {kNone, 90U},
                                 {kRightClick, 90U},
                                 {kNone, 90U}}) {
    EXPECT_EQ(events.Take(), event);
    EXPECT_EQ(events.reported().y, y);
  }
}

}  // namespace
}  // namespace parlen::virtual_board
