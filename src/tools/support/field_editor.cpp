#include "tools/support/field_editor.h"

#include <algorithm>

#include "graphics/text/font.h"

namespace parlen {

bool IsTypedCharacter(char16_t character) {
  constexpr char16_t kDelete = 0x7F;
  constexpr char16_t kFirstSpecial = 0xFFF0;
  return character >= u' ' && character != kDelete && character < kFirstSpecial;
}

FieldEditor::FieldEditor(size_t max_length, FontSize font, int text_width)
    : capacity_(max_length > 0 ? max_length - 1 : 0), font_(font), width_(text_width) {}

void FieldEditor::SetText(std::u16string_view text) {
  text_.clear();
  for (const char16_t character : text) {
    if (text_.size() == capacity_) break;
    if (IsTypedCharacter(character)) text_.push_back(character);
  }
  caret_ = text_.size();
  first_ = 0;
  Changed();
  ScrollToCaret();
}

void FieldEditor::Changed() {
  offsets_ = MeasureChars(text_, font_);
  caret_ = std::min(caret_, text_.size());
}

bool FieldEditor::HandleKey(UiAction code, char16_t character) {
  switch (code) {
    case UiAction::kLeft:
      if (caret_ == 0) return false;
      --caret_;
      return true;
    case UiAction::kRight:
      if (text_.empty()) return false;
      caret_ = std::min(caret_ + 1, text_.size());
      return true;
    case UiAction::kHome:
      caret_ = 0;
      return true;
    case UiAction::kEnd:
      caret_ = text_.size();
      return true;
    case UiAction::kBackspace:
      if (caret_ == 0) return false;
      text_.erase(--caret_, 1);
      Changed();
      return true;
    case UiAction::kDelete:
      if (caret_ < text_.size()) text_.erase(caret_, 1);
      Changed();
      return true;
    default:
      break;
  }
  if (!IsTypedCharacter(character) || text_.size() >= capacity_) return false;
  text_.insert(caret_++, 1, character);
  Changed();
  return true;
}

void FieldEditor::PlaceCaretAt(int x) {
  const int base = Offset(first_);
  size_t best = first_;
  for (size_t index = first_; index <= text_.size(); ++index) {
    if (std::abs(Offset(index) - base - x) < std::abs(Offset(best) - base - x)) best = index;
  }
  caret_ = best;
}

size_t FieldEditor::LastFitting(size_t first) const {
  size_t end = first;
  while (end < text_.size() && Offset(end + 1) - Offset(first) <= width_) ++end;
  return end;
}

void FieldEditor::ScrollToCaret() {
  if (Offset(text_.size()) <= width_) {
    first_ = 0;
  } else if (caret_ < first_) {
    first_ = caret_;
  } else if (Offset(caret_) - Offset(first_) > width_) {
    while (Offset(caret_) - Offset(first_) > width_) ++first_;
  } else {
    // After an erasure the box shows as much of the text before the caret as fits.
    while (first_ > 0 && Offset(text_.size()) - Offset(first_ - 1) <= width_) --first_;
  }
  first_ = std::min(first_, text_.size());
  end_ = LastFitting(first_);
}

std::u16string_view FieldEditor::VisibleText() const {
  const size_t end = std::max(first_, std::min(end_, text_.size()));
  return std::u16string_view(text_).substr(first_, end - first_);
}

int FieldEditor::CaretX() const {
  if (caret_ <= first_) return 0;
  return Offset(std::min(caret_, text_.size())) - Offset(first_);
}

}  // namespace parlen
