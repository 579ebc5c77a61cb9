// The graphics output that everything draws on, its video modes, and the text/graphics switch.
#pragma once

#include <cstdint>
#include <optional>

#include "uefi/console.h"
#include "uefi/vendor/console_control.h"

namespace parlen {

struct Resolution {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const Resolution&) const = default;
};

// Null while the machine has no display.
EFI_GRAPHICS_OUTPUT_PROTOCOL* GraphicsOutput();
void SetGraphicsOutput(EFI_GRAPHICS_OUTPUT_PROTOCOL* output);
// Looks for the graphics output afresh, and returns it.
EFI_GRAPHICS_OUTPUT_PROTOCOL* LocateGop();

// Nothing without a graphics output.
std::optional<Resolution> GetGopResolution();
EFI_STATUS SetGopModeNearest(Resolution wanted);
EFI_STATUS SetGopModeExact(Resolution wanted);
// The display's preferred resolution, else 1024 x 768.
EFI_STATUS SetNativeGopMode();
// The firmware's text console does not notice a change of mode, and would draw off a screen that
// has become smaller. This goes back to the console's own mode then.
void MakeRoomForTextConsole();
void ClearGraphicsScreen();

// The console-control protocol's switch; without that protocol there is no mode to get or set.
std::optional<ConsoleMode> GetConsoleMode();
void SetConsoleMode(ConsoleMode mode);

}  // namespace parlen
