#include <vector>

#include "graphics/bordered_area.h"
#include "graphics/shapes.h"

namespace parlen {

int BorderedArea::FreeRun(Point from, Point step) const {
  int length = 0;
  for (; IsPointInRect(rect_, from); from = from + step, ++length) {
    const Color* pixel = surface_.Find(from);
    if (pixel && border_ && !ColorDiffers(*pixel, *border_)) break;
  }
  return length;
}

Extent BorderedArea::InnerRows() const {
  return {centre_.y + 1 - FreeRun(centre_, {0, -1}),
          centre_.y + FreeRun({centre_.x, centre_.y + 1}, {0, 1})};
}

Extent BorderedArea::InnerColumns(int y) const {
  return {centre_.x + 1 - FreeRun({centre_.x, y}, {-1, 0}),
          centre_.x + FreeRun({centre_.x + 1, y}, {1, 0})};
}

void BorderedArea::FillRow(int y, Color color) const {
  const Extent columns = InnerColumns(y);
  DrawHLine(surface_, {columns.first, y}, columns.count(), color);
}

// Fills a whole run at a time, so that the stack holds one entry a run and not one a pixel.
void FloodFill4(Surface surface, Point start, Color fill, Color border) {
  const auto is_open = [&](int x, int y) {
    const Color* pixel = surface.Find({x, y});
    return pixel && ColorDiffers(*pixel, border) && ColorDiffers(*pixel, fill);
  };
  for (std::vector<Point> seeds{start}; !seeds.empty();) {
    const Point seed = seeds.back();
    seeds.pop_back();
    if (!is_open(seed.x, seed.y)) continue;
    Extent run{seed.x, seed.x};
    while (is_open(run.first - 1, seed.y)) --run.first;
    while (is_open(run.last + 1, seed.y)) ++run.last;
    DrawHLine(surface, {run.first, seed.y}, run.count(), fill);
    for (const int y : {seed.y - 1, seed.y + 1}) {
      for (int x = run.first; x <= run.last; ++x) {
        if (is_open(x, y) && (x == run.first || !is_open(x - 1, y))) seeds.push_back({x, y});
      }
    }
  }
}

void FloodFillFromCentre(Surface surface, Color fill, Color border) {
  FloodFill4(surface, {surface.width() / 2, surface.height() / 2}, fill, border);
}

namespace {

void FillInnerRows(const BorderedArea& area, Color color, Color step, GradientDirection direction) {
  const Extent rows = area.InnerRows();
  if (rows.count() < 2) return;
  for (int i = 0; i < rows.count(); ++i) {
    area.FillRow(direction == GradientDirection::kTopDown ? rows.first + i : rows.last - i, color);
    color = CombineChannels(color, step, [](int level, int rise) {
      return level + rise > UINT8_MAX ? level : level + rise;
    });
  }
}

}  // namespace

void FillFromCentre(Surface surface, Rect rect, Color fill, Color border) {
  FillInnerRows({surface, rect, border}, fill, 0, GradientDirection::kTopDown);
}

void GradientFillFromCentre(Surface surface, Color start, Color step, Color border,
                            GradientDirection direction) {
  FillInnerRows({surface, surface.bounds(), border}, start, step, direction);
}

}  // namespace parlen
