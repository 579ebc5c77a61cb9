#include "ui/controls/scroll_model.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace parlen {
namespace {

// However long the content, the thumb can still be seen and grabbed.
constexpr int kMinThumbLength = 8;

}  // namespace

void ScrollModel::SetTrackLength(int length) {
  track_length_ = std::max(length, 0);
  PlaceThumb();
}

void ScrollModel::SetView(int first, int last, int total) {
  first_ = first;
  last_ = last;
  total_ = total;
  PlaceThumb();
}

void ScrollModel::PlaceThumb() {
  const auto to_pixels = [this](int64_t units) {
    if (total_ <= 0) return track_length_;
    return static_cast<int>(std::clamp<int64_t>(units, 0, total_) * track_length_ / total_);
  };
  thumb_length_ = std::max(to_pixels(int64_t{last_} - first_ + 1), kMinThumbLength);
  thumb_length_ = std::min(thumb_length_, track_length_);
  thumb_top_ = std::min(to_pixels(first_), track_length_ - thumb_length_);
}

std::optional<ScrollNotification> ScrollModel::Drag(int y, bool on_thumb) {
  if (!dragging_) {
    dragging_ = on_thumb;
    grab_offset_ = y - thumb_top_;
    last_pointer_y_ = y;
    return std::nullopt;
  }
  const int bottom = track_length_ - 1;
  y = std::max(std::min(y, bottom - 1), 1);
  const int previous = std::exchange(last_pointer_y_, y);
  if (y == previous) return std::nullopt;

  const int top = std::max(y - grab_offset_, 0);
  const int lowest_top = bottom - thumb_length_;
  const auto at_bottom = Notification(ScrollCode::kThumbAtEnd, bottom - 1);
  if (top >= lowest_top) return at_bottom;
  if (y < previous || top == 0) return Notification(ScrollCode::kThumbTop, top);
  return Notification(ScrollCode::kThumbBottom, top + thumb_length_);
}

std::optional<ScrollNotification> ScrollModel::Click(int y) const {
  if (y >= 0 && y < thumb_top_) return Notification(ScrollCode::kThumbTop, y);
  if (y >= thumb_top_ + thumb_length_ && y < track_length_ - 1) {
    return Notification(ScrollCode::kThumbBottom, y);
  }
  return std::nullopt;
}

}  // namespace parlen
