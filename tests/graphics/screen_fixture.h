// A live screen context on the host core, with ports that just remember what was written.
#pragma once

#include <gtest/gtest.h>

#include <map>

#include "graphics/screen.h"
#include "host/core.h"
#include "platform/display.h"
#include "tests/graphics/pictures.h"
#include "uefi/services.h"
#include "uefi/vendor/board_hardware.h"

namespace parlen {

// Read uses the map's operator[], so a port that was not set before reads as 0 and gains an entry;
// a comparison of the whole map therefore sees stray reads as well as writes.
struct LatchPorts : BoardHardwareProtocol {
  LatchPorts() : BoardHardwareProtocol{.ReadPort = Read, .WritePort = Write} {}

  static uint32_t EFIAPI Read(BoardHardwareProtocol* self, uint16_t port, uint8_t) {
    return static_cast<LatchPorts*>(self)->values[port];
  }
  static void EFIAPI Write(BoardHardwareProtocol* self, uint16_t port, uint8_t, uint32_t value) {
    static_cast<LatchPorts*>(self)->values[port] = value;
  }

  std::map<uint16_t, uint32_t> values;
};

class ScreenFixture : public testing::Test {
 protected:
  ScreenFixture() {
    EFI_HANDLE handle = nullptr;
    InstallProtocol<BoardHardwareProtocol>(handle, &ports_);
    LocateGop();
    // LocateGop has to come first, since a context cannot be created without a graphics output.
    Start({1024, 768});
  }

  // May be called again within a test to change the mode. A failing ASSERT returns from this
  // function only, so the calling test still goes on.
  void Start(Resolution mode) {
    ASSERT_EQ(SetGopModeExact(mode), EFI_SUCCESS);
    ASSERT_EQ(CreateScreenContext(), EFI_SUCCESS);
  }

  // Composes, and returns the rectangles of the screen that were written.
  std::vector<Rect> Compose() {
    // Dropping earlier transfers first makes the result cover this one compose.
    core_.display().ClearBlts();
    EXPECT_EQ(ComposeScreen(), EFI_SUCCESS);
    std::vector<Rect> sent;
    for (const auto& blt : core_.display().blts()) {
      sent.push_back({int(blt.x), int(blt.y), int(blt.width), int(blt.height)});
    }
    return sent;
  }

  Color Shown(int x, int y) { return core_.display().Pixel(x, y); }

  LatchPorts ports_;
  host::Core core_{{.modes = {{1024, 768}, {800, 600}, {1024, 600}, {1280, 1024}, {1920, 1200}}}};
};

}  // namespace parlen
