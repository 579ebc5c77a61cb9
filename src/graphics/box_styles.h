// Boxes described by a style word: an outline, an inner outline and a fill.
#pragma once

#include <cstdint>

#include "graphics/surface.h"

namespace parlen {

// Of the outlines, and of the fills, the first one set counts. Other bits are ignored.
namespace box_style {
inline constexpr uint32_t kRectangle = 0x100;
inline constexpr uint32_t kRounded = 0x200;
inline constexpr uint32_t kTopRounded = 0x400;
inline constexpr uint32_t kBottomRounded = 0x800;
inline constexpr uint32_t kSolid = 0x1000;  // All in the border colour, and nothing else.
inline constexpr uint32_t kInnerBorder = 0x2000;
inline constexpr uint32_t kFill = 0x4000;
// Read by DrawBoxStyleIntoImage only.
inline constexpr uint32_t kStepDown = 0x8000;
inline constexpr uint32_t kStepUp = 0x10000;
// Read by DrawStyledBox only.
inline constexpr uint32_t kVerticalGradient = 0x40000;
inline constexpr uint32_t kHorizontalGradient = 0x20000;
inline constexpr uint32_t kGradientOverWholeBox = 0x20;
}  // namespace box_style

struct BoxStyle {
  uint32_t flags = 0;
  Color border = kBlack;
  Color inner_border = kBlack;
  Color fill = kBlack;
  Color gradient_step = 0;  // Added to the fill after each row.
  int radius = 0;
};

// Draws the box over the whole surface.
void DrawBoxStyleIntoImage(Surface image, const BoxStyle& style);

// The rows or columns, inclusive, across which a gradient runs; 0 is the edge of the box.
struct GradientBand {
  int first = 0;
  int last = 0;
};

struct GradientBoxStyle {
  uint32_t flags = 0;
  Color border = kBlack;
  Color inner_border = kBlack;
  Color start = kBlack;  // Also the colour of a plain fill.
  Color end = kBlack;
  GradientBand band = {};
};

// Makes the whole image transparent, then draws a square-cornered box from its row 0, column `x`.
void DrawStyledBox(Surface image, int x, Size size, const GradientBoxStyle& style);

}  // namespace parlen
