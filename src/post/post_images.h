// Pictures drawn straight onto the display, before there is a layered screen.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/bytes.h"
#include "platform/display.h"
#include "platform/result.h"
#include "uefi/types.h"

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

struct ScreenArea {
  uint32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ScreenArea&) const = default;
};

// kFitScreen changes the video mode for an image that is larger than the screen.
enum class ImageFit { kKeepMode, kFitScreen };
// Decodes and draws an image file, and keeps it running when it is an animation.
Result<Resolution> DrawImage(ByteView file, ImagePosition position, ImageFit fit);
void BlitWithPlacement(std::span<const uint32_t> pixels, Resolution size, ImagePosition position);

void StopAnimations();
// Leaves the logo: a black screen, and a boot-graphics table that says so.
void StopAnimationsAndClear();

// While tracking is on, everything drawn widens the logo's rectangle.
void TrackDrawnRect(bool on);
std::optional<ScreenArea> GetDrawnRect();
bool LogoWasGif();

}  // namespace parlen
