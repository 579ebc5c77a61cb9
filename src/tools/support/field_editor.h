// One line of the support-request form: its text, caret, and the part of it that the box shows.
// Knows nothing of drawing but the widths of the characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "graphics/geometry.h"
#include "platform/input.h"

namespace parlen {

// Control characters would reach the mail's headers; marker characters change how text is drawn.
bool IsTypedCharacter(char16_t character);

class FieldEditor {
 public:
  // `max_length` counts a terminator, as the stored fields do: the text holds one less.
  FieldEditor(size_t max_length, FontSize font, int text_width);

  // Keeps what fits and is typed text; the caret goes to the end.
  void SetText(std::u16string_view text);
  std::u16string_view text() const { return text_; }
  size_t caret() const { return caret_; }
  size_t capacity() const { return capacity_; }

  // Left, Right, Home, End, Backspace, Delete and characters. False when the key is not used.
  bool HandleKey(UiAction code, char16_t character);
  // The boundary nearest to `x`, counted from the left edge of the text.
  void PlaceCaretAt(int x);

  // The visible part follows the caret: after keys. A click leaves it where it is.
  void ScrollToCaret();
  // Of the visible part.
  std::u16string_view VisibleText() const;
  int CaretX() const;

 private:
  void Changed();
  int Offset(size_t index) const { return offsets_[index]; }
  size_t LastFitting(size_t first) const;

  std::u16string text_;
  size_t capacity_;
  FontSize font_;
  int width_;
  size_t caret_ = 0;
  size_t first_ = 0;  // The first visible character, and one past the last.
  size_t end_ = 0;
  std::vector<int> offsets_{0};
};

}  // namespace parlen
