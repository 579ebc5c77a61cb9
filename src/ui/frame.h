// One region of a page and the controls in it. The main frame lays its controls out as rows, keeps
// a range of them in view and moves the focus among them; the others hold one control at most.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "ui/controls/scroll_bar.h"
#include "ui/graphical_ui.h"

namespace parlen {

// Where the user is in a frame, for finding the place again after a rebuild.
struct FramePlace {
  size_t count = 0;
  size_t first_visible = 0;
  std::optional<size_t> current;
  uint16_t question_id = 0;  // Of the current control.
};

class Frame final {
 public:
  Frame(FrameType type, uint16_t page);
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  FrameType type() const { return type_; }
  const Rect& rect() const { return rect_; }
  uint16_t page() const { return page_; }

  size_t size() const { return controls_.size(); }
  bool empty() const { return controls_.empty(); }
  ControlBase& control(size_t index) const { return *controls_[index]; }
  // The one with the focus; in any frame but the main one, its only control. May be null.
  ControlBase* current() const { return current_ ? controls_[*current_].get() : nullptr; }

  // Appends an initialised control and places it: as a row of the main frame, else over the whole
  // frame. The first row that accepts the focus gets it.
  ControlBase& Adopt(Owned<ControlBase> control);
  // Retires the controls. Safe while one of them is running.
  void Clear();

  // False when the control refuses the focus.
  bool SetFrameFocus(size_t index);
  // These two also scroll to the control.
  void FocusFirstControl();
  void FocusQuestion(uint16_t question_id);
  // The current control; but the last row in view after a key that went down and found nothing to
  // focus. Empty when there is neither.
  Rect FocusRect() const;

  FramePlace place() const;
  void RestorePlace(const FramePlace& place);

  EFI_STATUS Draw();
  // EFI_SUCCESS when consumed. Ticks go to every control, keys to the current one.
  EFI_STATUS HandleAction(ActionRecord& action);

 private:
  enum class Direction { kUp, kDown };

  // Above the first row comes an index beyond the last, which ends any walk.
  static size_t Next(size_t index, Direction direction) {
    return direction == Direction::kUp ? index - 1 : index + 1;
  }

  int RowHeight(size_t index) const;
  int HeightOfRows(size_t first, size_t end) const;
  // The other end of the range that starts at `from`.
  size_t ComputeFrameVisibleRange(size_t from, Direction direction) const;
  void ShowFrom(size_t first);
  void ShowUpTo(size_t last);
  bool InView(size_t index) const { return index >= first_visible_ && index <= last_visible_; }
  void BringIntoView(size_t index);
  void DropFocus();
  void FocusInView(Direction from);
  void LayOutRows();
  EFI_STATUS DrawRows();
  void DrawScrollBar();

  bool MoveFrameFocus(Direction direction);
  void ScrollOneRow(Direction direction);
  // The nearest row past the edge of the view that takes space; an index beyond the last if none.
  size_t ShownRowBeyond(size_t edge, Direction direction) const;
  void FramePageUp();
  void FramePageDown();
  void ScrollFrameTo(int target);
  void OnFrameScrollBar(const ScrollNotification& notification);
  bool OfferTick(ActionRecord& action);
  bool HandleKey(ActionRecord& action);
  bool Navigate(UiAction code);
  bool FramePointerEvent(ActionRecord& action);
  bool OfferToScrollBar(ActionRecord& action);
  bool FramePointerAction(ActionRecord& action);
  void RollWheel(ActionRecord& action);

  FrameType type_;
  uint16_t page_;
  Rect rect_;
  std::vector<Owned<ControlBase>> controls_;
  std::optional<size_t> current_;
  size_t first_visible_ = 0;
  size_t last_visible_ = 0;
  bool past_focus_ = false;  // See FocusRect.
  uint32_t generation_ = 0;  // Counts the calls of Clear, which ends any walk over the controls.
  std::unique_ptr<ScrollBar> scroll_bar_;
  bool scroll_bar_shown_ = false;
};

}  // namespace parlen
