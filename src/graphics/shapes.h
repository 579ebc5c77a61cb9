// Lines, outlines and fills. All of them clip to the surface and keep its pixels' top bytes.
#pragma once

#include <cstdint>

#include "graphics/surface.h"

namespace parlen {

// Corners of a rectangle, or quadrants of a circle; a bit mask.
enum Corners : uint8_t {
  kTopLeftCorner = 1,
  kTopRightCorner = 2,
  kBottomLeftCorner = 4,
  kBottomRightCorner = 8,
  kTopCorners = kTopLeftCorner | kTopRightCorner,
  kBottomCorners = kBottomLeftCorner | kBottomRightCorner,
  kAllCorners = kTopCorners | kBottomCorners,
};

void DrawPixel(Surface surface, Point at, Color color);
void DrawHLine(Surface surface, Point start, int length, Color color);
void DrawVLine(Surface surface, Point start, int length, Color color);
void FillRect(Surface surface, Rect rect, Color color);
void DrawRect(Surface surface, Rect rect, Color color);

// Lines include both end points.
void DrawLine(Surface surface, Point from, Point to, Color color);
void DrawLineAntialiased(Surface surface, Point from, Point to, Color color);
void DrawTriangle(Surface surface, Point a, Point b, Point c, Color color);
// Two diagonals, three pixels thick, across the whole surface.
void DrawCrossMark(Surface surface, Color color);

void DrawCircleQuadrants(Surface surface, Point centre, int radius, Corners quadrants, Color color);
void DrawRoundedRect(Surface surface, Rect rect, int radius, Color color);
void DrawTopRoundedRect(Surface surface, Rect rect, int radius, Color color);
void DrawBottomRoundedRect(Surface surface, Rect rect, int radius, Color color);
// The diagonal steps that cut off one `corner` of a rectangle, whose corner pixel is `at`.
void DrawStairCorner(Surface surface, Point at, int length, Corners corner, Color color);
void DrawStairCornerRect(Surface surface, Rect rect, int length, Color color);

// Fills the four-connected pixels that have neither the fill nor the border colour.
void FloodFill4(Surface surface, Point start, Color fill, Color border);
void FloodFillFromCentre(Surface surface, Color fill, Color border);

// Fills the rows between the borders that the rectangle's centre column meets, each from that
// column outward up to the border colour. A single such row is not filled.
void FillFromCentre(Surface surface, Rect rect, Color fill, Color border);

enum class GradientDirection : uint8_t { kTopDown, kBottomUp };

// The same over the whole surface, adding `step` after each row to every channel with room for it.
void GradientFillFromCentre(Surface surface, Color start, Color step, Color border,
                            GradientDirection direction);

}  // namespace parlen
