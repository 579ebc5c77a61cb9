// The text of an entry field, its caret, and the way back to what it was. Knows nothing of drawing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/input.h"

namespace parlen {

// The text may be a password, so it never moves in memory and is wiped when it goes.
class EditBuffer {
 public:
  EditBuffer() = default;
  EditBuffer(const EditBuffer&) = delete;
  EditBuffer& operator=(const EditBuffer&) = delete;
  ~EditBuffer();

  // How long typing may make the text.
  void SetCapacity(size_t characters);
  // Ends any edit and puts the caret at the end.
  void SetText(std::u16string_view text);

  std::u16string_view text() const { return text_; }
  size_t caret() const { return caret_; }
  bool editing() const { return editing_; }
  // The edit under way has changed the text.
  bool changed() const { return editing_ && text_ != backup_; }

  // Each of these begins an edit if there is none. A character or an erasure that does so empties
  // the text first. A character that has no room is dropped.
  void MoveCaretTo(size_t index);
  void Insert(char16_t character);
  // Left, Right, Home, End, Backspace and Delete. False for any other key.
  bool ApplyEditingKey(UiAction key);

  void EndEdit();
  void CancelEdit();

 private:
  void StartEdit();
  void ClearOnFirstEdit();

  std::u16string text_;
  std::u16string backup_;
  size_t capacity_ = 0;
  size_t caret_ = 0;
  bool editing_ = false;
};

}  // namespace parlen
