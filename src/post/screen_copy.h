// Copies of what the display shows, taken before something draws over it.
#pragma once

#include "graphics/surface.h"

namespace parlen {

// Empty without a graphics output or without memory. The area must lie on the screen.
Image ReadScreenArea(Rect area);

// The whole screen, without the pointer.
Image SaveScreen();
// Switches back to the copy's resolution first, if that has changed.
void RestoreScreen(const Image& copy);

// A 24-bit BMP file of the area.
std::optional<Buffer<>> CaptureScreenToBmp(Rect area);

}  // namespace parlen
