#include "tools/support/description_editor.h"

#include <algorithm>

#include "graphics/text/font.h"
#include "graphics/text/word_wrap.h"
#include "tools/support/field_editor.h"

namespace parlen {
namespace {

constexpr std::u16string_view kLineBreak = u"\r\n";

}  // namespace

DescriptionEditor::DescriptionEditor(size_t capacity, FontSize font, int wide, int narrow,
                                     int lines_per_box)
    : capacity_(capacity),
      font_(font),
      wide_(wide),
      narrow_(narrow),
      lines_per_box_(std::max(lines_per_box, 1)) {
  Rewrap();
}

void DescriptionEditor::Rewrap() {
  Wrap(wide_);
  if (scrolls()) Wrap(narrow_);
}

// Finds where each wrapped line starts in the text: after a line break, after the blank at which
// the line before was cut, or right after the line before.
void DescriptionEditor::Wrap(int width) {
  lines_ = WrapTextToWidth(text_, font_, width);
  starts_.clear();
  const std::u16string_view text = text_;
  size_t at = 0;
  for (size_t line = 0; line < lines_.size(); ++line) {
    const std::u16string& words = lines_[line];
    if (line > 0) {
      if (text.substr(at).starts_with(kLineBreak)) {
        at += kLineBreak.size();
      } else if (!text.substr(at).starts_with(words) && text.substr(at).starts_with(u' ')) {
        ++at;
      }
    }
    starts_.push_back({at, words.size()});
    at += words.size();
  }
  if (text.empty() || text.ends_with(kLineBreak)) {
    lines_.emplace_back();
    starts_.push_back({text.size(), 0});
  }
}

size_t DescriptionEditor::CaretLine() const {
  const auto after =
      std::upper_bound(starts_.begin(), starts_.end(), caret_,
                       [](size_t caret, const LineStart& line) { return caret < line.index; });
  return std::max<ptrdiff_t>(after - starts_.begin() - 1, 0);
}

void DescriptionEditor::MoveToLine(size_t line, size_t column) {
  const LineStart& start = starts_[std::min(line, starts_.size() - 1)];
  caret_ = start.index + std::min(column, start.length);
}

// The characters that go with the one before `index`: both of a line break.
size_t DescriptionEditor::BreakBefore(size_t index) const {
  return index >= 2 && std::u16string_view(text_).substr(index - 2, 2) == kLineBreak ? 2 : 1;
}

bool DescriptionEditor::Erase(size_t at) {
  if (at >= text_.size()) return false;
  text_.erase(at, std::u16string_view(text_).substr(at).starts_with(kLineBreak) ? 2 : 1);
  return true;
}

bool DescriptionEditor::HandleKey(UiAction code, char16_t character) {
  bool edited = false;
  switch (code) {
    case UiAction::kLeft:
      if (caret_ > 0) caret_ -= BreakBefore(caret_);
      break;
    case UiAction::kRight:
      if (caret_ < text_.size()) {
        caret_ += std::u16string_view(text_).substr(caret_).starts_with(kLineBreak) ? 2 : 1;
      }
      break;
    case UiAction::kUp:
      if (CaretLine() > 0) MoveToLine(CaretLine() - 1, Column());
      break;
    case UiAction::kDown:
      if (CaretLine() + 1 < line_count()) MoveToLine(CaretLine() + 1, Column());
      break;
    case UiAction::kHome:
      caret_ = starts_[CaretLine()].index;
      break;
    case UiAction::kEnd:
      caret_ = starts_[CaretLine()].index + starts_[CaretLine()].length;
      break;
    case UiAction::kPageUp:
    case UiAction::kPageDown:
      Page(code == UiAction::kPageDown);
      break;
    case UiAction::kSelect:
      // A line break takes two places: with one left it would overrun the buffer.
      if (text_.size() + kLineBreak.size() <= capacity_) {
        text_.insert(caret_, kLineBreak);
        caret_ += kLineBreak.size();
        edited = true;
      }
      break;
    case UiAction::kBackspace:
      if (caret_ == 0) return false;
      caret_ -= BreakBefore(caret_);
      edited = Erase(caret_);
      break;
    case UiAction::kDelete:
      edited = Erase(caret_);
      break;
    default:
      if (!IsTypedCharacter(character)) return false;
      if (text_.size() < capacity_) {
        text_.insert(caret_++, 1, character);
        edited = true;
      }
      break;
  }
  if (edited) Rewrap();
  if (code != UiAction::kPageUp && code != UiAction::kPageDown) FollowCaret();
  ClampWindow();
  return true;
}

void DescriptionEditor::Page(bool down) {
  if (!scrolls()) {
    if (down) caret_ = text_.size();
    return;
  }
  const size_t row = CaretLine() - std::min(CaretLine(), first_);
  const size_t column = Column();
  first_ = down ? first_ + lines_per_box_ : first_ - std::min<size_t>(first_, lines_per_box_);
  ClampWindow();
  MoveToLine(first_ + row, column);
}

void DescriptionEditor::FollowCaret() {
  const size_t line = CaretLine();
  if (line < first_) first_ = line;
  if (line >= first_ + lines_per_box_) first_ = line + 1 - lines_per_box_;
}

// The one rule for every way of moving the window: it starts on a line and ends with the text.
void DescriptionEditor::ClampWindow() {
  const size_t last_first = line_count() - std::min<size_t>(line_count(), lines_per_box_);
  first_ = std::min(first_, last_first);
}

void DescriptionEditor::Scroll(const ScrollNotification& notification) {
  const int first = notification.FirstUnit(static_cast<int>(first_), lines_per_box_,
                                           static_cast<int64_t>(line_count()));
  first_ = static_cast<size_t>(std::max(first, 0));
  ClampWindow();
}

void DescriptionEditor::PlaceCaretAt(Point at) {
  const size_t row = static_cast<size_t>(std::max(at.y, 0) / font_.line_height());
  const size_t line = std::min(first_ + row, line_count() - 1);
  const std::vector<int> offsets = MeasureChars(lines_[line], font_);
  size_t column = 0;
  for (size_t index = 0; index < offsets.size(); ++index) {
    if (std::abs(offsets[index] - at.x) < std::abs(offsets[column] - at.x)) column = index;
  }
  MoveToLine(line, column);
}

std::span<const std::u16string> DescriptionEditor::VisibleLines() const {
  const size_t count = std::min<size_t>(lines_per_box_, line_count() - first_);
  return std::span(lines_).subspan(first_, count);
}

int DescriptionEditor::CaretX() const {
  return GetTextWidth(std::u16string_view(lines_[CaretLine()]).substr(0, Column()), font_);
}

}  // namespace parlen
