// Positions, sizes and rectangles, in pixels.
#pragma once

namespace parlen {

struct Point {
  int x = 0;
  int y = 0;

  friend constexpr bool operator==(Point, Point) = default;
  friend constexpr Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
};

struct Size {
  int width = 0;
  int height = 0;

  constexpr bool empty() const { return width <= 0 || height <= 0; }
  friend constexpr bool operator==(Size, Size) = default;
};

// The size of a font's em square.
struct FontSize {
  int width = 0;
  int height = 0;

  constexpr int line_height() const { return height + kLeading; }
  friend constexpr bool operator==(FontSize, FontSize) = default;

  static constexpr int kLeading = 6;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  static constexpr Rect At(Point origin, Size size) {
    return {origin.x, origin.y, size.width, size.height};
  }

  constexpr Point origin() const { return {x, y}; }
  constexpr Size size() const { return {width, height}; }
  constexpr bool empty() const { return size().empty(); }
  // The first column and the first row outside the rectangle.
  constexpr int right() const { return x + width; }
  constexpr int bottom() const { return y + height; }

  constexpr Rect Moved(Point by) const { return At(origin() + by, size()); }
  // A rectangle of that size with the same centre.
  constexpr Rect Centred(Size inner) const {
    return At({x + (width - inner.width) / 2, y + (height - inner.height) / 2}, inner);
  }
  constexpr Rect Inset(int by) const { return {x + by, y + by, width - 2 * by, height - 2 * by}; }

  // All zero when the two do not meet.
  constexpr Rect Intersect(Rect other) const {
    const int left = x > other.x ? x : other.x;
    const int top = y > other.y ? y : other.y;
    const Rect common{left, top, (right() < other.right() ? right() : other.right()) - left,
                      (bottom() < other.bottom() ? bottom() : other.bottom()) - top};
    return common.empty() ? Rect{} : common;
  }

  friend constexpr bool operator==(Rect, Rect) = default;
};

constexpr bool IsPointInRect(Rect rect, Point point) {
  return point.x >= rect.x && point.x < rect.right() && point.y >= rect.y &&
         point.y < rect.bottom();
}

}  // namespace parlen
