#include "ui/dialogs/list_model.h"

#include <algorithm>
#include <cstdint>

namespace parlen {

ListModel::ListModel(int count) : count_(count), visible_rows_(std::min(count, kMaxVisibleRows)) {}

void ListModel::Select(int row) {
  if (count_ == 0) return;
  selected_ = std::clamp(row, 0, count_ - 1);
  first_visible_ = std::clamp(first_visible_, selected_ - visible_rows_ + 1, selected_);
}

void ListModel::Scroll(const ScrollNotification& notification, int row_height) {
  if (count_ == 0 || row_height <= 0 || notification.track_length <= 0) return;
  const auto row_at = [&](int track_pixel) {
    const int64_t total = int64_t{count_} * row_height;
    return static_cast<int>(total * track_pixel / notification.track_length / row_height);
  };
  switch (notification.code) {
    case ScrollCode::kUpArrow:
      Select((selected_ + count_ - 1) % count_);
      break;
    case ScrollCode::kDownArrow:
      Select((selected_ + 1) % count_);
      break;
    case ScrollCode::kThumbTop:
      ShowFrom(row_at(notification.value));
      if (selected_ > last_visible()) selected_ = first_visible_;
      break;
    case ScrollCode::kThumbBottom:
      ShowFrom(row_at(notification.value - notification.thumb_length) + 1);
      if (selected_ < first_visible_) selected_ = last_visible();
      break;
    case ScrollCode::kThumbAtEnd:
      ShowFrom(row_at(notification.value) - visible_rows_ + 1);
      break;
  }
  // The view always holds the selection, so a selection left behind would pull it back.
  selected_ = std::clamp(selected_, first_visible_, last_visible());
}

void ListModel::ShowFrom(int row) { first_visible_ = std::clamp(row, 0, count_ - visible_rows_); }

}  // namespace parlen
