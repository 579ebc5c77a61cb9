// What keys, ticks and the pointer do to a frame. No move wraps around.
#include <algorithm>
#include <cstdlib>

#include "browser/conditions.h"
#include "graphics/screen.h"
#include "ui/application.h"
#include "ui/board_ui.h"
#include "ui/draw_pass.h"
#include "ui/frame.h"
#include "ui/setup_hot_keys.h"

namespace parlen {
namespace {

// From the right end of a row to where the wheel puts the pointer.
constexpr int kPointerRestInset = 40;

void ShowPageNow() {
  if (Page* page = CurrentSetupPage()) DrawAndCompose(*page);
}

}  // namespace

EFI_STATUS Frame::HandleAction(ActionRecord& action) {
  if (empty()) return EFI_UNSUPPORTED;
  bool consumed = false;
  if (action.is_tick()) {
    consumed = OfferTick(action);
  } else if (type_ != FrameType::kMain) {
    consumed = (action.is_key() || action.is_pointer()) && !Failed(current()->HandleAction(action));
  } else if (action.is_pointer()) {
    consumed = FramePointerEvent(action) || BoardUi().handle_buttons(action);
  } else if (action.is_key()) {
    consumed = HandleKey(action);
  }
  return consumed ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

bool Frame::OfferTick(ActionRecord& action) {
  // A control may clear and refill the frame during its tick, which size() alone would not reveal;
  // the changed generation keeps the tick from going on to the new controls. One control consuming
  // the tick does not stop the others from getting it.
  const uint32_t generation = generation_;
  bool consumed = false;
  for (size_t index = 0; generation == generation_ && index < size(); ++index) {
    consumed |= !Failed(control(index).HandleAction(action));
  }
  return consumed;
}

bool Frame::HandleKey(ActionRecord& action) {
  if (scroll_bar_) scroll_bar_->EndDrag();
  // Read before ClearAction can wipe it, so Navigate still gets the key while a value is
  // inconsistent.
  const UiAction code = action.Code();
  past_focus_ = false;
  if ((current() && !Failed(current()->HandleAction(action))) || empty()) return true;
  // The user may still move to the value that is to be mended, but no hot key acts.
  if ((code != UiAction::kNone || IsSetupHotKey(action)) && CheckInconsistentControls(page_)) {
    action.ClearAction();
  }
  const std::optional<size_t> before = current_;
  const bool moved = !empty() && Navigate(code);
  const bool down =
      code == UiAction::kDown || code == UiAction::kPageDown || code == UiAction::kEnd;
  past_focus_ = down && (!current_ || current_ == before);
  return moved;
}

bool Frame::Navigate(UiAction code) {
  switch (code) {
    case UiAction::kUp:
      return MoveFrameFocus(Direction::kUp);
    case UiAction::kDown:
      return MoveFrameFocus(Direction::kDown);
    case UiAction::kPageUp:
      FramePageUp();
      return true;
    case UiAction::kPageDown:
      FramePageDown();
      return true;
    // On a page that fits the frame too, as F1 says.
    case UiAction::kHome:
      if (first_visible_ != 0) ShowFrom(0);
      FocusInView(Direction::kUp);
      return true;
    case UiAction::kEnd:
      if (last_visible_ != size() - 1) ShowUpTo(size() - 1);
      FocusInView(Direction::kDown);
      return true;
    default:
      return false;
  }
}

// Tries the rows in view beyond the current one first, and scrolls only when none takes the focus.
// Without a focus the walk starts at the edge, so it leaves the view at once and scrolls.
bool Frame::MoveFrameFocus(Direction direction) {
  const size_t edge = direction == Direction::kUp ? first_visible_ : last_visible_;
  for (size_t index = current_.value_or(edge); InView(index = Next(index, direction));) {
    if (SetFrameFocus(index)) return true;
  }

  const size_t beyond = ShownRowBeyond(edge, direction);
  if (beyond >= size()) return false;
  direction == Direction::kUp ? ShowFrom(beyond) : ShowUpTo(beyond);
  // The row may refuse: the view has moved all the same, so text that takes no focus can still be
  // read, and the old focus stays unless it left the view.
  SetFrameFocus(beyond);
  if (current_ && !InView(*current_)) DropFocus();
  return true;
}

// The arrows of the scroll bar move the view, not the focus; the focus moves only to stay in it.
void Frame::ScrollOneRow(Direction direction) {
  const size_t beyond =
      ShownRowBeyond(direction == Direction::kUp ? first_visible_ : last_visible_, direction);
  if (beyond >= size()) return;
  direction == Direction::kUp ? ShowFrom(beyond) : ShowUpTo(beyond);
  if (current_ && !InView(*current_)) {
    // Scrolling up pushes the focus out at the bottom, so the search starts there, nearest to
    // where it was.
    FocusInView(direction == Direction::kUp ? Direction::kDown : Direction::kUp);
  }
}

// Rows without height are skipped, so that a scroll step reaches something to show. Going up from
// 0 wraps to the largest index, which ends the loop like any index past the end.
size_t Frame::ShownRowBeyond(size_t edge, Direction direction) const {
  size_t beyond = Next(edge, direction);
  while (beyond < size() && RowHeight(beyond) == 0) beyond = Next(beyond, direction);
  return beyond;
}

void Frame::FramePageUp() {
  if (first_visible_ > 0) ShowUpTo(first_visible_ - 1);
  FocusInView(Direction::kUp);
}

void Frame::FramePageDown() {
  if (last_visible_ + 1 < size()) {
    ShowFrom(last_visible_ + 1);
    // A last page that would be short is filled from the end: with ten equal rows, four to a page,
    // going on from 4..7 gives 8..9 and then 6..9.
    if (last_visible_ + 1 == size()) ShowUpTo(last_visible_);
  }
  FocusInView(Direction::kDown);
}

// Starts the view with the row whose lower edge is nearest to `target`.
void Frame::ScrollFrameTo(int target) {
  size_t previous = 0;
  int sum = 0;
  for (size_t index = 0; index < size(); ++index) {
    const int height = RowHeight(index);
    if (height == 0) continue;
    if (sum + height >= target) {
      // `target` lies between the lower edges of `previous` and `index`; a tie goes to `previous`.
      // With rows of 20 and target 50 the distances are 10 and 10, so row 1 starts the view; with
      // 55 they are 15 and 5, so row 2 does.
      ShowFrom(target - sum <= sum + height - target ? previous : index);
      break;
    }
    sum += height;
    previous = index;
  }
  if (last_visible_ + 1 == size()) ShowUpTo(last_visible_);
  if (current_ && !InView(*current_)) DropFocus();
}

void Frame::OnFrameScrollBar(const ScrollNotification& notification) {
  // Scales a track position to content pixels: 50 on a track of 200 with 1000 pixels of rows gives
  // 250. The arrows are handled before the check of track_length, as they do not need this
  // division.
  const auto pixels_at = [&](int64_t track_position) {
    return static_cast<int>(track_position * HeightOfRows(0, size()) / notification.track_length);
  };
  if (notification.code == ScrollCode::kUpArrow) {
    ScrollOneRow(Direction::kUp);
  } else if (notification.code == ScrollCode::kDownArrow) {
    ScrollOneRow(Direction::kDown);
  } else if (notification.track_length <= 0) {
    return;
  } else if (notification.code == ScrollCode::kThumbTop) {
    ScrollFrameTo(pixels_at(notification.value));
  } else if (notification.code == ScrollCode::kThumbAtEnd) {
    ScrollFrameTo(HeightOfRows(0, size()));
  } else {
    ScrollFrameTo(pixels_at(notification.value - notification.thumb_length) +
                  Layout().item_bottom_margin + Layout().row_height);
  }
}

// The current control goes first, then the scroll bar, then the rows. A step on the way may empty
// the frame or clear the action, hence the repeated tests.
bool Frame::FramePointerEvent(ActionRecord& action) {
  if (current_ && InView(*current_) && !Failed(current()->HandleAction(action))) return true;
  if (empty() || OfferToScrollBar(action)) return true;
  if (CheckInconsistentControls(page_)) action.ClearAction();
  if (empty() || !action.is_pointer() || action.Code() == UiAction::kEscape) return false;
  if (action.pointer.wheel == 0) return FramePointerAction(action);
  RollWheel(action);
  return true;
}

bool Frame::OfferToScrollBar(ActionRecord& action) {
  if (!scroll_bar_shown_ || action.pointer.wheel != 0) return false;
  const bool was_hot = scroll_bar_->thumb_hot();
  if (!Failed(scroll_bar_->HandleAction(action))) return true;
  if (was_hot && SetupApplication()) SetupApplication()->RequestDraw();
  return false;
}

bool Frame::FramePointerAction(ActionRecord& action) {
  if (action.Code() != UiAction::kPointerPress) return false;
  for (size_t index = first_visible_; index <= last_visible_; ++index) {
    ControlBase& row = control(index);
    // A hidden row keeps its rectangle at the y of the row after it, so its height must be tested
    // too, and before the focus moves.
    if (!action.IsPointerIn(row.rect()) || RowHeight(index) == 0 || !SetFrameFocus(index)) continue;
    SetFocusArea(FocusArea::kPage);
    if (!row.acts_on_first_click()) return true;
    ShowPageNow();  // A popup keeps a copy of the screen, which must show the new focus.
    // Drawing may have rebuilt the page; a retired row must not act on the click.
    if (!row.retired()) row.HandleAction(action);
    return true;
  }
  return false;
}

void Frame::RollWheel(ActionRecord& action) {
  const Direction direction = action.pointer.wheel < 0 ? Direction::kUp : Direction::kDown;
  const size_t first = first_visible_;
  for (int64_t steps = std::abs(int64_t{action.pointer.wheel}); steps > 0; --steps) {
    if (!MoveFrameFocus(direction)) break;
  }
  // Rows get their positions while drawing, so after scrolling the rectangle read below would be
  // stale without this.
  if (first != first_visible_) ShowPageNow();
  if (!current()) return;
  const Rect row = current()->rect();
  const bool is_link = current()->info().kind == ControlKind::kRef;
  // A row at x 100 and 600 wide puts the pointer at 400 for a link and at 660 otherwise.
  SetPointerPosition(
      {is_link ? row.x + row.width / 2 : row.right() - kPointerRestInset, row.y + row.height / 2});
}

}  // namespace parlen
