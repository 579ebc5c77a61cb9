#include "ui/controls/edit_buffer.h"

#include <algorithm>
#include <utility>

#include "platform/text.h"

namespace parlen {

EditBuffer::~EditBuffer() {
  ZeroAndFreeString(text_);
  ZeroAndFreeString(backup_);
}

void EditBuffer::SetCapacity(size_t characters) {
  capacity_ = characters;
  text_.reserve(characters);
  backup_.reserve(characters);
}

void EditBuffer::SetText(std::u16string_view text) {
  text_ = text;
  EndEdit();
}

void EditBuffer::StartEdit() {
  if (!std::exchange(editing_, true)) backup_ = text_;
}

void EditBuffer::ClearOnFirstEdit() {
  if (editing_) return;
  MoveCaretTo(0);
  text_.clear();
}

void EditBuffer::MoveCaretTo(size_t index) {
  StartEdit();
  caret_ = std::min(index, text_.size());
}

void EditBuffer::Insert(char16_t character) {
  ClearOnFirstEdit();
  if (text_.size() < capacity_) text_.insert(caret_++, 1, character);
}

bool EditBuffer::ApplyEditingKey(UiAction key) {
  switch (key) {
    case UiAction::kLeft:
      MoveCaretTo(caret_ > 0 ? caret_ - 1 : 0);
      return true;
    case UiAction::kRight:
      MoveCaretTo(caret_ + 1);
      return true;
    case UiAction::kHome:
      MoveCaretTo(0);
      return true;
    case UiAction::kEnd:
      MoveCaretTo(text_.size());
      return true;
    case UiAction::kBackspace:
      ClearOnFirstEdit();
      if (caret_ > 0) text_.erase(--caret_, 1);
      return true;
    case UiAction::kDelete:
      ClearOnFirstEdit();
      text_.erase(caret_, 1);
      return true;
    default:
      return false;
  }
}

void EditBuffer::EndEdit() {
  editing_ = false;
  caret_ = text_.size();
}

void EditBuffer::CancelEdit() {
  if (editing_) SetText(backup_);
}

}  // namespace parlen
