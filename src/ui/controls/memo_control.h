// A block of text: a SUBTITLE of a page, the help text, or the body of a message box. The text may
// instead ask for a separator ("STR_LINE") or a picture ("FFSGUID:").
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "graphics/text/word_wrap.h"
#include "ui/controls/scroll_bar.h"

namespace parlen {

// Only a SUBTITLE needs Initialize. Set the frame type before the dimensions: in the main frame a
// SUBTITLE takes the rows that it needs; any other long text gets a scroll bar.
class MemoControl final : public ControlBase {
 public:
  // Either replaces the text. A string id is looked up at every draw, in the language of the time.
  void SetText(EFI_HII_HANDLE package, EFI_STRING_ID id);
  void SetText(std::u16string text);
  // Instead of the colours of its state.
  void SetTextColor(Color color) { text_color_ = color; }
  // Instead of the screen's font.
  void SetFont(FontSize font) { font_ = font; }
  // Lines that go on after a break at a blank begin with that many blanks.
  void SetIndent(size_t blanks) { indent_ = blanks; }
  // Where the scroll bar stands when the text needs one, instead of along its right edge.
  void SetScrollBarRect(Rect rect) { scroll_bar_rect_ = rect; }
  int line_count() const { return static_cast<int>(lines_.size()); }

  // The height of the text when wrapped at that width.
  int GetMemoHeight(int width) const;
  // As of the last draw.
  bool scroll_bar_shown() const;
  int first_visible_line() const { return first_line_; }
  // Up and Down scroll by a line. EFI_UNSUPPORTED without a scroll bar.
  EFI_STATUS MemoKeyScroll(const ActionRecord& action);

  EFI_STATUS Initialize(const ControlInfo& info) override;
  EFI_STATUS SetFocus(bool) override { return EFI_UNSUPPORTED; }
  void SetDimensions(Size size) override;
  EFI_STATUS Draw() override;
  EFI_STATUS HandleAction(ActionRecord& action) override;

 private:
  std::u16string Text() const;
  FontSize Font() const;
  int CountLines(std::u16string_view text, int width) const;
  Color TextColor(ControlState state) const;
  bool IsSubtitleRow() const;
  int VisibleLines() const;
  void WrapMemoText(std::u16string text);
  EFI_STATUS DrawLines(Color color);
  void ScrollTo(int line);
  void OnMemoScrollBar(const ScrollNotification& notification);
  EFI_STATUS HandlePointer(ActionRecord& action);

  EFI_HII_HANDLE package_ = nullptr;
  EFI_STRING_ID text_id_ = 0;
  std::u16string literal_text_;
  std::optional<Color> text_color_;
  std::optional<FontSize> font_;
  size_t indent_ = 0;
  std::optional<Rect> scroll_bar_rect_;

  std::u16string wrapped_text_;  // What `lines_` were made from.
  TextLines lines_;
  int first_line_ = 0;
  std::unique_ptr<ScrollBar> scroll_bar_;
  bool pointer_active_ = false;
};

}  // namespace parlen
