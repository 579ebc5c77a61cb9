// A frame's controls, focus, visible range and drawing. Its input is in frame_input.cpp.
#include "ui/frame.h"

#include <algorithm>

#include "graphics/screen.h"
#include "ui/decorations.h"
#include "ui/page_decorations.h"

namespace parlen {
namespace {

int UsableHeight(const Rect& frame) {
  return frame.height - Layout().frame_content_top - Layout().frame_content_bottom;
}

}  // namespace

Frame::Frame(FrameType type, uint16_t page)
    : type_(type), page_(page), rect_(Layout().frame_rect(type)) {}

// Only a main-frame row is asked whether it takes the focus; the single control of another frame
// becomes current without SetFocus. The y given to a row is provisional until LayOutRows stacks
// the rows.
ControlBase& Frame::Adopt(Owned<ControlBase> control) {
  ControlBase& added = *control;
  added.set_frame_type(type_);
  controls_.push_back(std::move(control));
  if (type_ != FrameType::kMain) {
    added.SetRect(rect_);
    current_ = 0;
    return added;
  }
  const int indent = Layout().item_left_indent;
  added.SetRect({rect_.x + indent, rect_.y, rect_.width - Layout().item_right_reserve - indent,
                 Screen().line_height()});
  if (!current_) SetFrameFocus(size() - 1);
  return added;
}

// Raising the generation lets OfferTick notice that its controls went, even if the frame is
// refilled at once. The focus index is reset before the controls go, since current() uses it
// unchecked.
void Frame::Clear() {
  ++generation_;
  current_.reset();
  first_visible_ = last_visible_ = 0;
  scroll_bar_shown_ = false;
  std::exchange(controls_, {});  // The frame is empty before a closing popup can look at it.
}

// The new control must accept before the old one loses the focus, so a refusal leaves the frame as
// it was.
bool Frame::SetFrameFocus(size_t index) {
  if (index >= size()) return false;
  ControlBase& wanted = control(index);
  if (!wanted.focused() && Failed(wanted.SetFocus(true))) return false;
  if (current_ != index) DropFocus();
  current_ = index;
  return true;
}

void Frame::DropFocus() {
  if (current()) current()->SetFocus(false);
  current_.reset();
}

// `from` is the end of the visible range at which the search starts.
void Frame::FocusInView(Direction from) {
  DropFocus();
  for (size_t step = 0; step <= last_visible_ - first_visible_; ++step) {
    const size_t index = from == Direction::kUp ? first_visible_ + step : last_visible_ - step;
    if (SetFrameFocus(index)) return;
  }
}

void Frame::FocusFirstControl() {
  for (size_t index = 0; index < size(); ++index) {
    if (SetFrameFocus(index)) return ShowFrom(0);
  }
}

void Frame::FocusQuestion(uint16_t question_id) {
  for (size_t index = 0; index < size(); ++index) {
    if (control(index).info().question_id == question_id && SetFrameFocus(index)) {
      return BringIntoView(index);
    }
  }
}

Rect Frame::FocusRect() const {
  if (past_focus_ && !empty()) {
    const int height = HeightOfRows(first_visible_, last_visible_ + 1);
    return {rect_.x, rect_.y, rect_.width, Layout().frame_content_top + height};
  }
  return current() ? current()->rect() : Rect{};
}

FramePlace Frame::place() const {
  return {size(), first_visible_, current_, current() ? current()->info().question_id : uint16_t{}};
}

// Tries three ways: the same question at the old position, then the same question anywhere, then
// the bare position if the count is unchanged. If a row was inserted above question 7 at index 4,
// index 4 no longer matches and the search finds it at 5. When all fail, focus and view stay as
// they are.
void Frame::RestorePlace(const FramePlace& place) {
  const auto is_same_question = [&](size_t index) {
    return index < size() && control(index).info().question_id == place.question_id;
  };
  if (empty()) return;
  // The elements of a list share one id, so the position counts first.
  const bool in_place = place.current && is_same_question(*place.current);
  if (!in_place && place.question_id != 0) {
    for (size_t index = 0; index < size(); ++index) {
      if (is_same_question(index) && SetFrameFocus(index)) return BringIntoView(index);
    }
  }
  if (!in_place && place.count != size()) return;
  ShowFrom(std::min(place.first_visible, size() - 1));
  if (place.current) SetFrameFocus(*place.current);
}

// A hidden row keeps its index but takes no space, so sums and walks need no separate case for it.
int Frame::RowHeight(size_t index) const {
  return IsVisible(control(index).Condition()) ? control(index).rect().height : 0;
}

int Frame::HeightOfRows(size_t first, size_t end) const {
  int height = 0;
  for (size_t index = first; index < end; ++index) height += RowHeight(index);
  return height;
}

// A visible range always holds one shown row, however tall that is.
size_t Frame::ComputeFrameVisibleRange(size_t from, Direction direction) const {
  size_t end = from;
  int used = 0;
  for (size_t index = from; index < size(); index = Next(index, direction)) {
    const int height = RowHeight(index);
    // The first shown row is taken even if it is too tall, and hidden rows never end the range.
    // With 100 usable and heights 40, 40, 0, 40 from index 0, the sum stays at 80 through index 2
    // and 120 breaks, so the result is 2.
    if (used > 0 && height > 0 && used + height > UsableHeight(rect_)) break;
    used += height;
    end = index;
  }
  return end;
}

void Frame::ShowFrom(size_t first) {
  first_visible_ = first;
  last_visible_ = ComputeFrameVisibleRange(first, Direction::kDown);
}

// Walks up to find the first row, then down again, so the range may end past `last`. With 100
// usable and heights 50, 60, 30, 10, ShowUpTo(2) starts at 1 and the spare 10 brings in row 3.
void Frame::ShowUpTo(size_t last) { ShowFrom(ComputeFrameVisibleRange(last, Direction::kUp)); }

void Frame::BringIntoView(size_t index) {
  ShowFrom(std::min(first_visible_, index));
  if (index > last_visible_) ShowUpTo(index);
}

EFI_STATUS Frame::Draw() {
  if (current() && current()->popup_open()) return current()->Draw();
  switch (type_) {
    case FrameType::kMain:
      DrawMainFrameBackground();
      return DrawRows();
    case FrameType::kHelp:
      DrawHelpFrameBackground();
      ShowQrCodeHint();
      break;
    case FrameType::kDateTime:
      // The focus of a top bar control is derived from the focus area at each draw, as Adopt gave
      // it none.
      if (current()) current()->SetFocus(CurrentFocusArea() == FocusArea::kDateTime);
      break;
    case FrameType::kLanguage:
      if (current()) current()->SetFocus(CurrentFocusArea() == FocusArea::kLanguage);
      break;
    case FrameType::kTabBar:
      break;
  }
  return current() ? current()->Draw() : EFI_UNSUPPORTED;
}

// Runs at each draw, because conditions may have changed heights since the last one. DrawRows has
// ruled out an empty frame, which the loop over the range relies on.
void Frame::LayOutRows() {
  const bool fits = HeightOfRows(0, size()) <= UsableHeight(rect_);
  scroll_bar_shown_ = !fits && size() > 1;
  ShowFrom(fits ? 0 : first_visible_);
  int y = rect_.y + Layout().frame_content_top;
  for (size_t index = first_visible_; index <= last_visible_; ++index) {
    control(index).SetPosition({control(index).rect().x, y});
    y += RowHeight(index);
  }
  // A focus that is missing, scrolled away or on a row no longer in the plain shown state goes to
  // the first row in view that takes it.
  if (!current_ || !InView(*current_) || current()->Condition() != ControlState::kShown) {
    FocusInView(Direction::kUp);
  }
}

EFI_STATUS Frame::DrawRows() {
  if (empty()) return EFI_UNSUPPORTED;
  LayOutRows();
  for (size_t index = first_visible_; index <= last_visible_ && index < size(); ++index) {
    if (IsVisible(control(index).Condition())) control(index).Draw();
  }
  if (scroll_bar_shown_) DrawScrollBar();
  return EFI_SUCCESS;
}

void Frame::DrawScrollBar() {
  const LayoutMetrics& layout = Layout();
  if (!scroll_bar_) {
    scroll_bar_ = std::make_unique<ScrollBar>([this](const auto& what) { OnFrameScrollBar(what); });
    scroll_bar_->SetRect({rect_.right() + layout.scroll_bar_offset_x - layout.item_right_reserve,
                          rect_.y + layout.scroll_bar_inset_y / 2, layout.scroll_bar_width,
                          rect_.height - layout.scroll_bar_inset_y});
  }
  // In pixels of content: with ten rows of 30 and rows 3 to 6 in view, the bar gets 90, 210 and
  // 300.
  const int before = HeightOfRows(0, first_visible_);
  const int through = before + HeightOfRows(first_visible_, last_visible_ + 1);
  scroll_bar_->SetView(before, through, through + HeightOfRows(last_visible_ + 1, size()));
  scroll_bar_->Draw();
}

}  // namespace parlen
