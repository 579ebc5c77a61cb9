// The problem description of the support-request form: a text of paragraphs (CR LF between them),
// wrapped to the box, with a caret and a window of the lines that the box shows. Each edit wraps
// the text once; everything else works on those lines.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "graphics/geometry.h"
#include "platform/input.h"
#include "ui/controls/scroll_notification.h"

namespace parlen {

class DescriptionEditor {
 public:
  // `capacity` characters at most. The text is wrapped to `wide` pixels, or to `narrow` when it
  // needs more lines than the box shows and so a scroll bar beside it.
  DescriptionEditor(size_t capacity, FontSize font, int wide, int narrow, int lines_per_box);

  const std::u16string& text() const { return text_; }
  size_t caret() const { return caret_; }
  size_t capacity() const { return capacity_; }

  // Tab and Esc are the form's. False when the key is not used.
  bool HandleKey(UiAction code, char16_t character);
  // `at` is relative to the first visible line's top left corner.
  void PlaceCaretAt(Point at);
  void Scroll(const ScrollNotification& notification);

  bool scrolls() const { return lines_.size() > static_cast<size_t>(lines_per_box_); }
  int width() const { return scrolls() ? narrow_ : wide_; }
  // Counted from 0. A text that ends with a line break has an empty last line for the caret.
  size_t line_count() const { return lines_.size(); }
  size_t first_line() const { return first_; }
  size_t lines_per_box() const { return lines_per_box_; }
  std::span<const std::u16string> VisibleLines() const;
  // The caret's row in the window (negative or past the end when it is out of view) and its x.
  int CaretRow() const { return static_cast<int>(CaretLine()) - static_cast<int>(first_); }
  int CaretX() const;

 private:
  struct LineStart {
    size_t index;
    size_t length;
  };

  void Rewrap();
  void Wrap(int width);
  size_t CaretLine() const;
  size_t Column() const { return caret_ - starts_[CaretLine()].index; }
  void MoveToLine(size_t line, size_t column);
  void Page(bool down);
  void FollowCaret();
  void ClampWindow();
  bool Erase(size_t at);
  size_t BreakBefore(size_t index) const;

  std::u16string text_;
  size_t capacity_;
  FontSize font_;
  int wide_;
  int narrow_;
  int lines_per_box_;
  size_t caret_ = 0;
  size_t first_ = 0;
  std::vector<std::u16string> lines_;
  std::vector<LineStart> starts_;
};

}  // namespace parlen
