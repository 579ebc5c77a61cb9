// What a scroll bar tells its owner, who does the scrolling.
#pragma once

namespace parlen {

enum class ScrollCode {
  kUpArrow,
  kDownArrow,
  kThumbTop,     // the thumb was dragged up, or the track above it clicked
  kThumbBottom,  // the thumb was dragged down, or the track below it clicked
  kThumbAtEnd,   // a drag reached an end of the track
};

struct ScrollNotification {
  ScrollCode code = ScrollCode::kUpArrow;
  // Track pixels: where the thumb's top belongs for kThumbTop, else its bottom. 0 for the arrows.
  int value = 0;
  int track_length = 0;
  int thumb_length = 0;
};

}  // namespace parlen
