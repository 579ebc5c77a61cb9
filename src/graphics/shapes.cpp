#include "graphics/shapes.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "graphics/pixel_runs.h"

namespace parlen {
namespace {

constexpr Corners kEachCorner[] = {kTopLeftCorner, kTopRightCorner, kBottomLeftCorner,
                                   kBottomRightCorner};

bool IsLeft(Corners corner) { return corner & (kTopLeftCorner | kBottomLeftCorner); }
bool IsTop(Corners corner) { return corner & kTopCorners; }

// Turns an offset from the top-left corner into the same offset inward from `corner`.
Point Inward(Corners corner, Point offset) {
  return {IsLeft(corner) ? offset.x : -offset.x, IsTop(corner) ? offset.y : -offset.y};
}

Point CornerPixel(Rect rect, Corners corner) {
  return {IsLeft(corner) ? rect.x : rect.right() - 1, IsTop(corner) ? rect.y : rect.bottom() - 1};
}

// The four sides, short of the upper corners by `top_gap` and of the lower ones by `bottom_gap`.
void DrawSides(Surface surface, Rect rect, int top_gap, int bottom_gap, Color color) {
  DrawHLine(surface, {rect.x + top_gap, rect.y}, rect.width - 2 * top_gap, color);
  DrawHLine(surface, {rect.x + bottom_gap, rect.bottom() - 1}, rect.width - 2 * bottom_gap, color);
  for (const int x : {rect.x, rect.right() - 1}) {
    DrawVLine(surface, {x, rect.y + top_gap}, rect.height - top_gap - bottom_gap, color);
  }
}

void DrawRoundedOutline(Surface surface, Rect rect, int radius, Corners rounded, Color color) {
  radius = std::max(radius, 0);
  for (const Corners corner : kEachCorner) {
    if (radius == 0 || !(rounded & corner)) continue;
    const Point centre = CornerPixel(rect, corner) + Inward(corner, {radius, radius});
    DrawCircleQuadrants(surface, centre, radius, corner, color);
  }
  DrawSides(surface, rect, rounded & kTopCorners ? radius : 0,
            rounded & kBottomCorners ? radius : 0, color);
}

void PlotQuadrantPoints(Surface surface, Point centre, Point offset, Corners quadrants,
                        Color color) {
  for (const Corners corner : kEachCorner) {
    if (quadrants & corner) DrawPixel(surface, centre - Inward(corner, offset), color);
  }
}

// A line, measured along the axis on which it is longer and across that axis.
struct LineAxes {
  LineAxes(Point from, Point to) {
    const Point delta = to - from;
    const Point x_step{delta.x < 0 ? -1 : 1, 0};
    const Point y_step{0, delta.y < 0 ? -1 : 1};
    const bool steep = std::abs(delta.y) > std::abs(delta.x);
    along = steep ? y_step : x_step;
    across = steep ? x_step : y_step;
    length = std::abs(steep ? delta.y : delta.x);
    drift = std::abs(steep ? delta.x : delta.y);
  }

  Point along;
  Point across;
  int length;
  int drift;
};

}  // namespace

void DrawPixel(Surface surface, Point at, Color color) {
  if (Color* pixel = surface.Find(at)) Paint(*pixel, color);
}

void DrawHLine(Surface surface, Point start, int length, Color color) {
  FillRect(surface, Rect::At(start, {length, 1}), color);
}

void DrawVLine(Surface surface, Point start, int length, Color color) {
  FillRect(surface, Rect::At(start, {1, length}), color);
}

void FillRect(Surface surface, Rect rect, Color color) {
  const Surface area = surface.Crop(rect);
  for (int y = 0; y < area.height(); ++y) {
    TransformRun(area.Row(y), [color](Quad pixels) { return Painted(pixels, Splat(color)); });
  }
}

void DrawRect(Surface surface, Rect rect, Color color) { DrawSides(surface, rect, 0, 0, color); }

// Bresenham's line, always walked in the rising direction so that it looks the same from both ends.
void DrawLine(Surface surface, Point from, Point to, Color color) {
  if (const Point along = LineAxes(from, to).along; along.x + along.y < 0) std::swap(from, to);
  const LineAxes line(from, to);
  int error = line.length / 2;
  for (int i = 0; i < line.length; ++i, from = from + line.along) {
    DrawPixel(surface, from, color);
    error -= line.drift;
    if (error < 0) {
      from = from + line.across;
      error += line.length;
    }
  }
  DrawPixel(surface, to, color);
}

// Wu's line: a 16-bit fraction says how far the line has drifted from one pixel to its neighbour.
void DrawLineAntialiased(Surface surface, Point from, Point to, Color color) {
  if (from.y > to.y) std::swap(from, to);
  const LineAxes line(from, to);
  if (line.drift == 0 || line.drift == line.length) return DrawLine(surface, from, to, color);

  const auto mix = [&](Point at, int distance) {
    if (Color* pixel = surface.Find(at)) Paint(*pixel, MixByLuma(color, *pixel, distance));
  };
  DrawPixel(surface, from, color);
  const uint16_t step = (int64_t{line.drift} << 16) / line.length;
  uint16_t fraction = 0;
  for (int i = 1; i < line.length; ++i) {
    fraction += step;
    if (fraction < step) from = from + line.across;
    from = from + line.along;
    mix(from, fraction >> 8);
    mix(from + line.across, kOpaque - (fraction >> 8));
  }
  DrawPixel(surface, to, color);
}

void DrawTriangle(Surface surface, Point a, Point b, Point c, Color color) {
  DrawLine(surface, a, b, color);
  DrawLine(surface, b, c, color);
  DrawLine(surface, c, a, color);
}

void DrawCrossMark(Surface surface, Color color) {
  const int right = surface.width() - 1;
  const int bottom = surface.height() - 1;
  const std::pair<Point, Point> lines[] = {
      {{1, 1}, {right - 1, bottom - 1}}, {{1, 0}, {right, bottom - 1}},
      {{0, 1}, {right - 1, bottom}},     {{right - 1, 1}, {1, bottom - 1}},
      {{right - 1, 0}, {0, bottom - 1}}, {{right, 1}, {1, bottom}}};
  for (const auto& [from, to] : lines) DrawLine(surface, from, to, color);
}

// The midpoint circle.
void DrawCircleQuadrants(Surface surface, Point centre, int radius, Corners quadrants,
                         Color color) {
  int error = -radius;
  for (int x = radius, y = 0; x >= y;) {
    PlotQuadrantPoints(surface, centre, {x, y}, quadrants, color);
    PlotQuadrantPoints(surface, centre, {y, x}, quadrants, color);
    error += 2 * y + 1;
    ++y;
    if (error >= 0) {
      --x;
      error -= 2 * x;
    }
  }
}

void DrawRoundedRect(Surface surface, Rect rect, int radius, Color color) {
  DrawRoundedOutline(surface, rect, radius, kAllCorners, color);
}

void DrawTopRoundedRect(Surface surface, Rect rect, int radius, Color color) {
  DrawRoundedOutline(surface, rect, radius, kTopCorners, color);
}

void DrawBottomRoundedRect(Surface surface, Rect rect, int radius, Color color) {
  DrawRoundedOutline(surface, rect, radius, kBottomCorners, color);
}

void DrawStairCorner(Surface surface, Point at, int length, Corners corner, Color color) {
  const auto plot = [&](int x, int y) { DrawPixel(surface, at + Inward(corner, {x, y}), color); };
  const int last = std::max(length - 1, 1);
  plot(1, last);
  plot(last, 1);
  for (int step = 1; step < last; ++step) plot(step, last - step);
}

void DrawStairCornerRect(Surface surface, Rect rect, int length, Color color) {
  length = std::max(length, 0);
  for (const Corners corner : kEachCorner) {
    if (length > 0) DrawStairCorner(surface, CornerPixel(rect, corner), length, corner, color);
  }
  DrawSides(surface, rect, length, length, color);
}

}  // namespace parlen
