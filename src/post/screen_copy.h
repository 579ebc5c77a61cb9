// What the display shows, as a picture file.
#pragma once

#include "graphics/surface.h"

namespace parlen {

// A 24-bit BMP file of the area, which must lie on the screen.
std::optional<Buffer<>> CaptureScreenToBmp(Rect area);

}  // namespace parlen
