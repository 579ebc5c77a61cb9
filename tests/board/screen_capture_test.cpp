/*
 * Checks the screen capture key, F12, on a simulated machine with USB sticks: which disk receives
 * the picture, what the file holds and what the status box says when something fails. Sticks are
 * added before the machine starts; then Capture sets the clock and presses the key, and CloseBox
 * dismisses the status box so that the screen beneath can be checked.
 */
#include <cstring>

#include "graphics/color.h"
#include "host/binding.h"
#include "tests/support/fake_usb_stick.h"
#include "tests/support/setup_machine.h"
#include "uefi/services.h"

namespace parlen::test {
namespace {

constexpr std::u16string_view kTitle = u"Screen Capture Status";

struct DiskDevice : FakeUsbStick {
  explicit DiskDevice(host::Disk& disk) : disk(disk) {}

  host::Disk& disk;
};

class ScreenCaptureTest : public SetupMachine {
 protected:
  host::Disk& AddStick(std::u16string maker = u"Acme", std::u16string product = u"Stick") {
    host::Disk& disk = machine_.AddDisk(host::DiskKind::kUsb, static_cast<uint8_t>(sticks_.size()));
    DiskDevice& stick = sticks_.emplace_back(disk);
    stick.maker = std::move(maker);
    stick.product = std::move(product);
    // The driver refers to the list element beyond this call. Using the disk's own handle is what
    // joins the maker and product to that disk.
    machine_.AddDriver([&stick](host::Core&) {
      EFI_HANDLE handle = stick.disk.handle();
      InstallProtocol<EFI_USB_IO_PROTOCOL>(handle, &stick);
    });
    return disk;
  }

  // The clock must be set before the key is pressed because it supplies the file name: 2031-04-05
  // 06:07:08 gives 310405060708.BMP.
  void Capture() {
    EFI_TIME time{};
    time.Year = 2031, time.Month = 4, time.Day = 5, time.Hour = 6, time.Minute = 7, time.Second = 8;
    machine_.clock().Set(time);
    machine_.Press(keys::F(12));
    EXPECT_TRUE(Shows(kTitle));
  }

  void CloseBox() {
    machine_.Press(keys::kEnter);
    EXPECT_FALSE(Shows(kTitle));
  }

  using Paths = std::vector<std::u16string>;
  const Paths kOneCapture = {u"\\310405060708.BMP"};
  // A list, since its elements stay in place when more sticks are added and the drivers hold
  // references to them.
  std::list<DiskDevice> sticks_;
};

TEST_F(ScreenCaptureTest, AnOpenBoxIsCapturedWithPaddedRowsAndStaysOpen) {
  // A row of 1366 pixels takes 4098 bytes, which BMP pads to 4100, the next multiple of 4.
  machine_.options().modes = {{1366, 768}};
  const host::Disk& fixed = machine_.AddDisk();
  const host::Disk& stick = AddStick();
  EnterSetup();
  machine_.Press(keys::F(9));
  // Taken before the key is pressed, so a status box in the picture would show up as a difference.
  const std::vector<uint32_t> screen = machine_.display().Pixels();
  Capture();
  EXPECT_TRUE(Shows(u"[Acme"));
  // More presses while the status box is open must not add files.
  machine_.Press(keys::F(12), 3);
  CloseBox();
  EXPECT_TRUE(Shows(u"Load UEFI Defaults?"));

  EXPECT_EQ(fixed.FilePaths(), Paths{});
  ASSERT_EQ(stick.FilePaths(), kOneCapture);
  EXPECT_EQ(stick.open_files(), 0u);
  const Bytes file = *stick.FileContent(kOneCapture[0]);
  ASSERT_EQ(file.size(), 54u + 4100 * 768);
  // Above the clock, which has moved on.
  for (size_t y = 0; y < 730; ++y) {
    for (size_t x = 0; x < 1366; ++x) {
      // BMP rows run from the bottom up, so screen row 0 is file row 767, and each pixel is stored
      // as blue, green, red.
      const uint8_t* pixel = &file[54 + (767 - y) * 4100 + x * 3];
      ASSERT_EQ(Rgb(pixel[2], pixel[1], pixel[0]), screen[y * 1366 + x] & 0xFFFFFF)
          << x << ' ' << y;
    }
  }
}

TEST_F(ScreenCaptureTest, TheBootMenuIsCapturedAndStaysOpen) {
  // Names of 252 characters together must neither stop the capture nor spoil the menu behind the
  // box.
  const host::Disk& stick = AddStick(std::u16string(126, u'W'), std::u16string(126, u'M'));
  machine_.PowerOn();
  machine_.Press(keys::F(11));
  ASSERT_TRUE(WaitForText(machine_, u"Enter Setup"));
  Capture();
  CloseBox();
  EXPECT_EQ(stick.FilePaths(), kOneCapture);
  EXPECT_TRUE(Shows(u"Enter Setup"));
}

TEST_F(ScreenCaptureTest, AnUnpluggedDiskGivesWayToTheNextAndThenToAComplaint) {
  AddStick();
  AddStick(u"", u"Spare");
  EnterSetup();
  for (DiskDevice& stick : sticks_) {
    // For the second stick this also shows that the first capture went to one disk only.
    EXPECT_EQ(stick.disk.FilePaths(), Paths{});
    Capture();
    EXPECT_EQ(Shows(u"[Spare]"), &stick == &sticks_.back());
    CloseBox();
    EXPECT_EQ(stick.disk.FilePaths(), kOneCapture);
    // Only the file system is taken away; the USB protocol stays on the handle, so the capture
    // must pass over a stick it cannot write to.
    machine_.Run([&] {
      UninstallProtocol<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(stick.disk.handle(), &stick.disk);
    });
  }
  Capture();
  EXPECT_TRUE(Shows(u"Can not Detect USB Storage Device."));
}

TEST_F(ScreenCaptureTest, EachFailureIsToldAndLeavesNoFile) {
  host::Disk& stick = AddStick();
  EnterSetup();
  const auto expect_failure = [&](std::u16string_view text) {
    Capture();
    EXPECT_TRUE(Shows(text));
    CloseBox();
    EXPECT_EQ(stick.FilePaths(), Paths{});
    EXPECT_EQ(stick.open_files(), 0u);
  };
  // The faults pile up, each striking an earlier step than the last: writing, creating the file,
  // opening the volume. In the reverse order the first would hide the others.
  stick.capacity = 100'000;
  expect_failure(u"Screen Snapshot Failed.");
  stick.media().ReadOnly = true;
  expect_failure(u"Can not Create File. : 05060708.BMP");
  host::BindStatus<EFI_DEVICE_ERROR>(stick.OpenVolume);
  expect_failure(u"Screen Snapshot Failed.");
}

}  // namespace
}  // namespace parlen::test
