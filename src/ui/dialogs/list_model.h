// Which row of a list is selected and which rows are in view. Knows nothing of drawing.
#pragma once

#include "ui/controls/scroll_notification.h"

namespace parlen {

class ListModel {
 public:
  static constexpr int kMaxVisibleRows = 15;

  explicit ListModel(int count = 0, int max_visible_rows = kMaxVisibleRows);

  int count() const { return count_; }
  int selected() const { return selected_; }
  int visible_rows() const { return visible_rows_; }
  int first_visible() const { return first_visible_; }
  int last_visible() const { return first_visible_ + visible_rows_ - 1; }
  bool scrolls() const { return count_ > visible_rows_; }

  // Selects the nearest existing row and brings it into view.
  void Select(int row);

  // Unlike the keys, the arrows wrap around.
  void Scroll(const ScrollNotification& notification);

 private:
  int count_;
  int visible_rows_;
  int selected_ = 0;
  int first_visible_ = 0;
};

}  // namespace parlen
