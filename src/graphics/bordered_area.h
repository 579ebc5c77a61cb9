// Finds the inside of an outline from its centre, for the fills that need no stack.
#pragma once

#include <optional>

#include "graphics/surface.h"

namespace parlen {

// Rows or columns, both ends included.
struct Extent {
  int first = 0;
  int last = 0;

  int count() const { return last - first + 1; }
};

// A rectangle of a surface, and the colour at which walks outward from its centre stop.
class BorderedArea {
 public:
  BorderedArea(Surface surface, Rect rect, std::optional<Color> border)
      : surface_(surface),
        rect_(rect),
        centre_{rect.x + rect.width / 2, rect.y + rect.height / 2},
        border_(border) {}

  // The rows between the borders of the centre column.
  Extent InnerRows() const;
  // The columns between the borders of row `y`, or of the centre row.
  Extent InnerColumns(int y) const;
  Extent InnerColumns() const { return InnerColumns(centre_.y); }
  void FillRow(int y, Color color) const;

 private:
  // How many steps from `from` stay inside the rectangle and off the border.
  int FreeRun(Point from, Point step) const;

  Surface surface_;
  Rect rect_;
  Point centre_;
  std::optional<Color> border_;
};

}  // namespace parlen
