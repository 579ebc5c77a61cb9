#include "tools/support/issue_list.h"

#include <algorithm>

namespace parlen {

IssueList::IssueList(std::vector<int> row_lines, int visible_lines)
    : row_lines_(std::move(row_lines)), visible_lines_(std::max(visible_lines, 1)) {
  for (int& lines : row_lines_) lines = std::clamp(lines, 1, visible_lines_);
}

size_t IssueList::bottom() const {
  int lines = 0;
  size_t row = top_;
  while (row < rows() && lines + row_lines_[row] <= visible_lines_) lines += row_lines_[row++];
  return row > top_ ? row - 1 : top_;
}

// The lowest top row from which the last rows still fill the list.
size_t IssueList::MaxTop() const {
  size_t top = rows();
  for (int lines = 0; top > 0 && lines + row_lines_[top - 1] <= visible_lines_;) {
    lines += row_lines_[--top];
  }
  return std::min(top, rows() - 1);
}

void IssueList::SetTop(ptrdiff_t top) {
  top_ = static_cast<size_t>(std::clamp<ptrdiff_t>(top, 0, static_cast<ptrdiff_t>(MaxTop())));
}

void IssueList::ShowRow(size_t row) {
  if (row < top_) SetTop(static_cast<ptrdiff_t>(row));
  while (row > bottom() && top_ < MaxTop()) ++top_;
}

bool IssueList::StepChoice(UiAction code) {
  std::optional<size_t> row;
  if (code == UiAction::kDown || code == UiAction::kIncrease) {
    row = NextSelectableIssue(index_);
  } else if (code == UiAction::kUp || code == UiAction::kDecrease) {
    row = PreviousSelectableIssue(index_);
  } else {
    return false;
  }
  if (row) {
    index_ = *row;
    chosen_ = *row;
    SetTop(static_cast<ptrdiff_t>(*row));
    highlighted_ = *row;
    ShowRow(*row);
  }
  return true;
}

void IssueList::Open() {
  open_ = true;
  highlighted_ = chosen_.value_or(top_);
  ShowRow(highlighted_);
}

void IssueList::Highlight(size_t row) {
  highlighted_ = std::min(row, rows() - 1);
  ShowRow(highlighted_);
}

bool IssueList::ChooseHighlighted() {
  if (!kIssueTable[highlighted_].selectable) return false;
  chosen_ = highlighted_;
  // Stepping with the closed button starts from the top again.
  index_ = 0;
  open_ = false;
  return true;
}

bool IssueList::HandleListKey(UiAction code) {
  const size_t page = std::max<size_t>(bottom() - top_, 1);
  switch (code) {
    case UiAction::kUp:
    case UiAction::kDecrease:
      if (highlighted_ > 0) Highlight(highlighted_ - 1);
      return true;
    case UiAction::kDown:
    case UiAction::kIncrease:
      Highlight(highlighted_ + 1);
      return true;
    case UiAction::kPageUp:
      SetTop(static_cast<ptrdiff_t>(top_) - static_cast<ptrdiff_t>(page));
      highlighted_ = std::clamp(highlighted_, top_, bottom());
      return true;
    case UiAction::kPageDown:
      SetTop(static_cast<ptrdiff_t>(top_ + page));
      highlighted_ = std::clamp(highlighted_, top_, bottom());
      return true;
    case UiAction::kSelect:
      ChooseHighlighted();
      return true;
    case UiAction::kEscape:
      Close();
      return true;
    default:
      return false;
  }
}

void IssueList::Scroll(const ScrollNotification& notification) {
  const int visible = static_cast<int>(bottom() - top_ + 1);
  const int first =
      notification.FirstUnit(static_cast<int>(top_), visible, static_cast<int64_t>(rows()));
  if (notification.code != ScrollCode::kThumbAtEnd) return SetTop(first);
  // Rows differ in height: the window ends at the row under the thumb's bottom.
  const size_t last = std::min<size_t>(std::max(first + visible - 1, 0), rows() - 1);
  SetTop(static_cast<ptrdiff_t>(last));
  while (top_ > 0) {
    --top_;
    if (bottom() < last) {
      ++top_;
      break;
    }
  }
}

}  // namespace parlen
