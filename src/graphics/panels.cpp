/*
 * Draws a cell grid, a boxed cross and a framed panel onto a surface. The box and the panel set
 * their outline in from the surface's edge to leave room for a shadow, draw it, and then lay
 * translucent rings inside or outside it through RingPainter. Each ring is drawn alone on a work
 * image and blended from there, so a `draw` callback must paint on the surface it is handed, not
 * on the target.
 */
#include "graphics/panels.h"

#include <algorithm>

#include "graphics/blend.h"
#include "graphics/shapes.h"

namespace parlen {
namespace {

using Alphas = std::span<const uint8_t>;

// Blends shapes as a whole, so that a pixel which a shape touches twice is blended once.
class RingPainter {
 public:
  // Without memory for the work image the rings are left out.
  explicit RingPainter(Surface surface)
      : surface_(surface), work_(AllocImageBuffer(surface.size()).value_or(Image())) {}

  // Calls `draw(work surface, ring)` for ring 1, 2, ... and blends each at its opacity.
  void PaintRings(Alphas alphas, auto draw) {
    int ring = 0;
    for (const uint8_t alpha : alphas) {
      draw(work_.surface(), ++ring);
      BlitAlphaImage(surface_, {}, work_, /*per_pixel_alpha=*/false, {.global_alpha = alpha});
      ClearSurface(work_);
    }
  }

 private:
  Surface surface_;
  Image work_;
};

// The right and bottom sides of `outline` pushed out by `ring` pixels. They start `lead` pixels
// after the outline does, and meet in a stair corner of length `stair`.
void DrawShadowRing(Surface surface, Rect outline, int ring, int lead, int stair, Color color) {
  const Point start = outline.origin() + Point{lead, lead};
  const Point corner{outline.right() - 1 + ring, outline.bottom() - 1 + ring};
  // Each side stops `stair` pixels short to leave the corner to DrawStairCorner. For an outline
  // from 3 to 12, with ring, lead and stair all 1, the line starts at 4, the corner is at 13, and
  // the length is 13 - 4 + 1 - 1 = 9.
  DrawVLine(surface, {corner.x, start.y}, corner.y - start.y + 1 - stair, color);
  DrawHLine(surface, {start.x, corner.y}, corner.x - start.x + 1 - stair, color);
  if (stair > 0) DrawStairCorner(surface, corner, stair, kBottomRightCorner, color);
}

}  // namespace

EFI_STATUS DrawCellGrid(Surface surface, const CellGrid& grid) {
  constexpr int kTop = 2;
  if (grid.rows * grid.cell.height > grid.size.height ||
      grid.columns * grid.cell.width > grid.size.width) {
    return EFI_OUT_OF_RESOURCES;
  }
  for (int row = 1; row <= grid.rows; ++row) {
    // With cells 20 high, the first line is at 2 + 20 - 1 = 21. It spans the grid's full width,
    // even past the last cell.
    DrawHLine(surface, {grid.x, kTop + row * grid.cell.height - 1}, grid.size.width,
              grid.horizontal_color);
  }
  for (int column = 1; column <= grid.columns; ++column) {
    DrawVLine(surface, {grid.x + column * grid.cell.width - 1, kTop}, grid.size.height,
              grid.vertical_color);
  }
  return EFI_SUCCESS;
}

void DrawCloseBox(Surface surface, const CloseBoxStyle& style) {
  constexpr int kMargin = 3;
  constexpr int kSquareCrossInset = 5;
  static constexpr uint8_t kGlowAlphas[] = {80, 60, 40, 30, 20, 10, 5};
  static constexpr uint8_t kShadowAlphas[] = {120, 30, 15};

  // The margin equals the number of shadow rings: on a surface 24 wide the outline ends at column
  // 20, and ring 3 lands on column 23, the last one.
  const Rect outline = surface.bounds().Inset(kMargin);
  const int stair = style.stair_corners ? style.corner_length : 0;
  DrawStairCornerRect(surface, outline, stair, style.outline);
  if (style.inner_glow) {
    RingPainter(surface).PaintRings(kGlowAlphas, [&](Surface work, int ring) {
      const Rect inner = outline.Inset(ring);
      if (!inner.empty()) DrawStairCornerRect(work, inner, stair, style.glow);
    });
  } else if (style.drop_shadow) {
    RingPainter(surface).PaintRings(kShadowAlphas, [&](Surface work, int ring) {
      // The stair grows with the ring, so even a square box casts a shadow with a stepped corner.
      DrawShadowRing(work, outline, ring, ring, stair + ring, style.shadow);
    });
  }
  const Rect cross = outline.Inset(style.stair_corners ? stair : kSquareCrossInset);
  const Point far{cross.right() - 1, cross.bottom() - 1};
  DrawLineAntialiased(surface, cross.origin(), far, style.cross);
  DrawLineAntialiased(surface, {far.x, cross.y}, {cross.x, far.y}, style.cross);
}

EFI_STATUS DrawCompositePanel(Surface surface, const PanelStyle& style) {
  constexpr int kFlatMargin = 4;
  constexpr int kSmallestOutline = 4;
  constexpr int kShadowLead = 2;

  // A raised panel needs a pixel of margin per shadow ring, which puts the outermost ring on the
  // surface's last row and column.
  const Rect outline = surface.bounds().Inset(
      style.raised ? static_cast<int>(style.shadow_alphas.size()) : kFlatMargin);
  const int shorter_side = std::min(outline.width, outline.height);
  if (shorter_side < kSmallestOutline) return EFI_OUT_OF_RESOURCES;
  DrawRect(surface, outline, style.outline);
  // Filling comes before the rings, which are blended over the fill.
  if (style.filled) FillFromCentre(surface, outline, style.fill, style.outline);

  RingPainter painter(surface);
  const auto paint_inner_rings = [&](Alphas alphas, Color first, Color others) {
    // Each ring inward takes 2 pixels off the side, and at least 2 must remain: a side of 10
    // allows (10 - 2) / 2 = 4 rings, and further opacities are dropped. The check for the smallest
    // outline keeps this from going negative, which would be huge as a size_t.
    const size_t room = (shorter_side - 2) / 2;
    painter.PaintRings(alphas.first(std::min(alphas.size(), room)), [&](Surface work, int ring) {
      DrawRect(work, outline.Inset(ring), ring == 1 ? first : others);
    });
  };
  if (style.glowing) paint_inner_rings(style.glow_alphas, style.glow, style.glow);
  if (style.raised) {
    paint_inner_rings(style.highlight_alphas, style.highlight, style.shadow);
    painter.PaintRings(style.shadow_alphas, [&](Surface work, int ring) {
      DrawShadowRing(work, outline, ring, kShadowLead, 0, style.shadow);
    });
  }
  return EFI_SUCCESS;
}

}  // namespace parlen
