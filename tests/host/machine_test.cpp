/*
 * Runs whole programs on a host machine that can be powered on, typed at, clicked, reset and cut
 * off. A test hands PowerOn a program, or lets the machine boot from a disk, and then feeds it
 * input from outside. Some of these programs loop forever, so control returns to the test while
 * they are still in the middle of their loop. Variables, disks and the clock belong to the machine
 * and stay readable after the program has stopped.
 */
#include "host/machine.h"

#include <gtest/gtest.h>

#include "uefi/services.h"
#include "uefi/vendor/pointer.h"
#include "uefi/vendor/post_services.h"
#include "virtual_board/pointer.h"

namespace parlen::host {
namespace {

using namespace std::chrono_literals;

constexpr EFI_GUID kGuid = Guid("0B1D6F0E-54A7-4C39-8D12-7E3A95C0F461");

void Write(const char16_t* name, char16_t value) {
  RuntimeServices().SetVariable(name, &kGuid, VariableStore::kPersistent, sizeof value, &value);
}

// Spins on the keyboard and stores each key; "r" resets. It would also store on its way out.
void KeyRecorder() {
  // A shared_ptr calls its deleter even for a null pointer, so unwinding this stack would store
  // "!". The tests never find it, which shows that a stopped program runs no destructors that
  // reach the variables.
  const std::shared_ptr<void> farewell(nullptr, [](void*) { Write(u"Key", u'!'); });
  for (auto* input = SystemTable().ConIn;;) {
    EFI_INPUT_KEY key{};
    if (Failed(input->ReadKeyStroke(input, &key))) continue;
    // ResetSystem does not return; otherwise the next line would store the "r".
    if (key.UnicodeChar == u'r') RuntimeServices().ResetSystem(EfiResetWarm, 0, 0, nullptr);
    Write(u"Key", key.UnicodeChar);
  }
}

TEST(HostMachine, StopsDeadAtAResetOrAPowerCut) {
  Machine machine;
  const auto stored = [&] { return machine.variables().GetAs<char16_t>(u"Key", kGuid); };
  machine.PowerOn(KeyRecorder);
  machine.Type(u"abrc");
  EXPECT_EQ(machine.reset_request(), EfiResetWarm);
  // "a" and "b" are stored, "r" resets, and "c" is never read.
  EXPECT_EQ(stored(), u'b');

  machine.PowerOn(KeyRecorder);
  // The cut is set after PowerOn. "d" is write 1, "e" is lost at write 2, and "f" finds no running
  // machine.
  machine.variables().CutPowerAtWrite(2);
  machine.Type(u"def");
  EXPECT_FALSE(machine.running());
  // A power cut is no reset request, and the warm reset of the first run no longer shows.
  EXPECT_EQ(machine.reset_request(), std::nullopt);
  EXPECT_EQ(stored(), u'd');

  machine.PowerOn(KeyRecorder);
  // Runs on the machine while the recorder still polls for keys, so the value comes from this
  // function and not from typing.
  machine.Run([] { Write(u"Key", u'j'); });
  machine.RunFor(90s);
  machine.PowerOff();
  EXPECT_EQ(stored(), u'j');
  EXPECT_EQ(machine.clock().Get().Minute, 1);
}

TEST(HostMachine, ClicksReachThePointerServiceAtTheirPixel) {
  // Declared before the machine, and so destroyed after it, because the program keeps a reference
  // to it.
  std::vector<std::tuple<PointerEvent, uint32_t, uint32_t>> presses;
  Machine machine({.modes = {{1920, 1080}}});
  machine.PowerOn([&] {
    virtual_board::InstallPointerService(5);
    auto* mouse = LocateProtocol<MouseDriverProtocol>();
    // The bounds are inclusive. The clicks at x 1919 and y 1079 test the last column and the last
    // row.
    mouse->SetBounds(mouse, 0, 0, 1919, 1079);
    for (;; Events::Instance().Polled()) {
      // Makes fresh zeroed values on every pass, so nothing carries over from the pass before.
      auto [event, x, y] = decltype(presses)::value_type();
      int32_t wheel = 0;
      mouse->GetButtonEvent(mouse, &event);
      mouse->GetPosition(mouse, &x, &y, &wheel);
      if (event != PointerEvent::kNone && event != PointerEvent::kLeftRelease) {
        presses.emplace_back(event, x, y);
      }
    }
  });
  machine.Click(1919, 0);
  // A second click on the same pixel must remain a single click. A real double click reports a
  // left click first and then the double click.
  machine.Click(1919, 0);
  machine.DoubleClick(333, 1079);
  EXPECT_EQ(presses, (decltype(presses){{PointerEvent::kLeftClick, 1919, 0},
                                        {PointerEvent::kLeftClick, 1919, 0},
                                        {PointerEvent::kLeftClick, 333, 1079},
                                        {PointerEvent::kLeftDoubleClick, 333, 1079}}));
}

TEST(HostMachine, BootsFromADiskAgainAfterEachReset) {
  Machine machine;
  int boots = 0;
  // The disk and its program are added once and survive each PowerOn. The file name is the default
  // that firmware looks for on removable media, so no boot entry is needed.
  machine.AddDisk(DiskKind::kUsb).AddProgram(EFI_REMOVABLE_MEDIA_FILE_NAME, [&](EFI_HANDLE) {
    ++boots;
    EXPECT_TRUE(LocateProtocol<PostServicesProtocol>());
    RuntimeServices().ResetSystem(EfiResetShutdown, EFI_SUCCESS, 0, nullptr);
    // Never reached, as ResetSystem does not return; it only gives the lambda its return type.
    return EFI_SUCCESS;
  });
  for (int expected = 1; expected <= 2; ++expected) {
    machine.PowerOn();
    ASSERT_TRUE(machine.RunUntilStopped());
    EXPECT_EQ(machine.reset_request(), EfiResetShutdown);
    EXPECT_EQ(boots, expected);
  }
}

}  // namespace
}  // namespace parlen::host
