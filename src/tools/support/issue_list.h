// The choice of the issue: the button steps through the items, and its drop-down list shows the
// whole table, a window of rows at a time. Rows may take several lines; the list knows how many.
#pragma once

#include <optional>
#include <vector>

#include "platform/input.h"
#include "tools/support/issue_table.h"
#include "ui/controls/scroll_notification.h"

namespace parlen {

class IssueList {
 public:
  // How many lines each row of the table takes, and how many the list shows.
  IssueList(std::vector<int> row_lines, int visible_lines);

  std::optional<size_t> chosen() const { return chosen_; }
  bool open() const { return open_; }
  size_t top() const { return top_; }
  size_t highlighted() const { return highlighted_; }
  // The rows that fit from the top one on, and whether more follow.
  size_t bottom() const;
  bool more_below() const { return bottom() + 1 < rows(); }
  bool scrolls() const { return MaxTop() > 0; }

  // The closed button: Down and + choose the next item, Up and - the one before.
  bool StepChoice(UiAction code);
  void Open();
  void Close() { open_ = false; }
  // The open list. Enter on an item chooses it and closes the list; on a heading nothing happens.
  // Esc closes it. False when the key is not used.
  bool HandleListKey(UiAction code);
  void Highlight(size_t row);
  // Chooses the highlighted row, when it is an item.
  bool ChooseHighlighted();
  void Scroll(const ScrollNotification& notification);

 private:
  size_t rows() const { return row_lines_.size(); }
  size_t MaxTop() const;
  void ShowRow(size_t row);
  void SetTop(ptrdiff_t top);

  std::vector<int> row_lines_;
  int visible_lines_;
  std::optional<size_t> chosen_;
  size_t index_ = 0;  // Where the button steps from.
  bool open_ = false;
  size_t top_ = 0;
  size_t highlighted_ = 0;
};

}  // namespace parlen
