#include "ui/dialogs/list_model.h"

#include <algorithm>

namespace parlen {

ListModel::ListModel(int count, int max_visible_rows)
    : count_(count), visible_rows_(std::max(std::min(count, max_visible_rows), 0)) {}

void ListModel::Select(int row) {
  if (count_ == 0) return;
  selected_ = std::clamp(row, 0, count_ - 1);
  first_visible_ = std::clamp(first_visible_, selected_ - visible_rows_ + 1, selected_);
}

void ListModel::Scroll(const ScrollNotification& notification) {
  if (count_ == 0) return;
  const ScrollCode code = notification.code;
  if (code == ScrollCode::kUpArrow) return Select((selected_ + count_ - 1) % count_);
  if (code == ScrollCode::kDownArrow) return Select((selected_ + 1) % count_);

  first_visible_ = std::clamp(notification.FirstUnit(first_visible_, visible_rows_, count_), 0,
                              count_ - visible_rows_);
  if (code == ScrollCode::kThumbTop && selected_ > last_visible()) selected_ = first_visible_;
  if (code == ScrollCode::kThumbBottom && selected_ < first_visible_) selected_ = last_visible();
  // The view always holds the selection, so a selection left behind would pull it back.
  selected_ = std::clamp(selected_, first_visible_, last_visible());
}

}  // namespace parlen
