// Pictures drawn straight onto the display, before there is a layered screen.
#pragma once

#include <cstdint>
#include <optional>

#include "graphics/surface.h"
#include "platform/bytes.h"
#include "platform/result.h"

namespace parlen {

// The values are those of the OEM badging protocol; any other acts as kTopLeft.
enum class Placement : uint32_t {
  kTopLeft,
  kTopCentre,
  kTopRight,
  kRightCentre,
  kBottomRight,
  kBottomCentre,
  kBottomLeft,
  kLeftCentre,
  kCentre,
};

struct ImagePosition {
  Placement placement = Placement::kTopLeft;
  int64_t x = 0;  // distances from the edges that the placement names
  int64_t y = 0;
};

// 0 x 0 without a graphics output.
Size DisplaySize();

// kFitScreen changes the video mode for an image that is larger than the screen.
enum class ImageFit { kKeepMode, kFitScreen };
// Decodes and draws an image file, and keeps it running when it is an animation.
Result<Size> DrawImage(ByteView file, ImagePosition position, ImageFit fit);
void BlitWithPlacement(ConstSurface image, ImagePosition position);

// Leaves the logo: a black screen, and a boot-graphics table that says so.
void StopAnimationsAndClear();

// From when tracking is turned on, the rectangle is the union of everything drawn.
void TrackDrawnRect(bool on);
Rect GetDrawnRect();
bool LogoWasGif();

}  // namespace parlen
