// What a scroll bar tells its owner, who does the scrolling.
#pragma once

#include <cstdint>

namespace parlen {

enum class ScrollCode {
  kUpArrow,
  kDownArrow,
  kThumbTop,     // the thumb was dragged up, or the track above it clicked
  kThumbBottom,  // the thumb was dragged down, or the track below it clicked
  kThumbAtEnd,   // a drag reached the bottom of the track: the end is to show
};

struct ScrollNotification {
  // Where a view of `visible` rows or lines out of `total` is to start now. It may be out of range.
  int FirstUnit(int first, int visible, int64_t total) const {
    if (code == ScrollCode::kUpArrow) return first - 1;
    if (code == ScrollCode::kDownArrow) return first + 1;
    if (track_length <= 0) return first;
    const auto unit_at = [&](int pixel) { return static_cast<int>(total * pixel / track_length); };
    if (code == ScrollCode::kThumbTop) return unit_at(value);
    if (code == ScrollCode::kThumbBottom) return unit_at(value - thumb_length) + 1;
    return static_cast<int>(total) - visible;
  }

  ScrollCode code = ScrollCode::kUpArrow;
  // Track pixels: where the thumb's top belongs for kThumbTop, else its bottom. 0 for the arrows.
  int value = 0;
  int track_length = 0;
  int thumb_length = 0;
};

}  // namespace parlen
