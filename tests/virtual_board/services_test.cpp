#include "uefi/services.h"

#include <gtest/gtest.h>

#include "host/core.h"
#include "platform/hardware.h"
#include "tests/support/boot_variables.h"
#include "virtual_board/boot_list.h"
#include "virtual_board/chipset.h"
#include "virtual_board/console_control.h"
#include "virtual_board/pointer_events.h"
#include "virtual_board/settings.h"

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
