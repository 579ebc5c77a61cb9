#include <algorithm>
#include <cstdint>
#include <span>

#include "graphics/effects.h"
#include "graphics/shapes.h"

namespace parlen {
namespace {

constexpr int kNearMargin = 9;  // At the top and left.
constexpr int kFarMargin = 14;

// The shadow's opacity, ring by ring from the outline outward. The light comes from the top left.
using Ramp = std::span<const uint8_t>;
constexpr uint8_t kTopRamp[] = {150, 120, 90, 60, 50, 30, 20};
constexpr uint8_t kLeftRamp[] = {180, 150, 120, 90, 60, 50, 30};
constexpr uint8_t kFarRamp[] = {180, 150, 150, 150, 120, 90, 60, 50, 30, 20};

// The outline turns its corners over this many pixels.
constexpr int kCornerRadius = 2;

Rect OutlineOf(Surface image) {
  return {kNearMargin, kNearMargin, image.width() - kNearMargin - kFarMargin,
          image.height() - kNearMargin - kFarMargin};
}

// Where a column or a row lies relative to the straight part of the outline.
struct Overhang {
  int distance;
  Ramp ramp;
};

Overhang OverhangOf(int position, int first, int end, Ramp near_ramp) {
  if (position < first) return {first - position, near_ramp};
  return {std::max(position - end + 1, 0), kFarRamp};
}

int RoundedDistance(int dx, int dy) {
  int distance = std::max(dx, dy);
  while (distance * (distance + 1) < dx * dx + dy * dy) ++distance;
  return distance;
}

// Around a corner the ramps of its two edges fade into each other.
int ShadowAlpha(Overhang across, Overhang down) {
  if (across.distance + down.distance <= kCornerRadius) return 0;
  const int ring = std::max(RoundedDistance(across.distance, down.distance) - kCornerRadius - 1, 0);
  const auto share = [ring](Overhang side) {
    return static_cast<size_t>(ring) < side.ramp.size() ? side.ramp[ring] * side.distance : 0;
  };
  return (share(across) + share(down)) / (across.distance + down.distance);
}

}  // namespace

void DrawFrameEdge(Surface image) {
  const Rect outline = OutlineOf(image);
  if (outline.empty()) return;
  DrawStairCornerRect(image, outline, kCornerRadius, kBlack);
  DrawStairCornerRect(image, outline, kCornerRadius + 1, kBlack);
}

void DrawFrameShadow(Surface image) {
  const Rect outline = OutlineOf(image);
  if (outline.empty()) return;
  const Rect straight = outline.Inset(kCornerRadius);
  for (int y = 0; y < image.height(); ++y) {
    const Overhang down = OverhangOf(y, straight.y, straight.bottom(), kTopRamp);
    for (int x = 0; x < image.width(); ++x) {
      if (IsPointInRect(straight, {x, y})) x = straight.right();  // Nothing falls on the window.
      const Overhang across = OverhangOf(x, straight.x, straight.right(), kLeftRamp);
      Color& pixel = image.Row(y)[x];
      Paint(pixel, AlphaBlendPixel(kBlack, pixel, ShadowAlpha(across, down)));
    }
  }
}

}  // namespace parlen
