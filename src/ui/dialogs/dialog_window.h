// The base of the large modal tool screens: it sits in the layout's dialog rectangle, whatever the
// caller asks, with a body drawn once over a copy of the screen, glowing bands at its top and
// bottom edges, an embossed title and a close button. A subclass draws and handles its own content
// after the base.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/layer.h"
#include "ui/controls/button.h"

namespace parlen {

namespace dialog_flags {
inline constexpr uint32_t kTitle = 0x01;
inline constexpr uint32_t kCloseButton = 0x02;  // Shown, and watched by HandleAction.
inline constexpr uint32_t kCloseAtPosition = 0x04;
inline constexpr uint32_t kTitleRule = 0x08;
inline constexpr uint32_t kGradientBody = 0x10;  // Instead of a flat fill.
inline constexpr uint32_t kDefault = kTitle | kCloseButton | kGradientBody;
}  // namespace dialog_flags

// The places and colours of the two layouts.
struct DialogWindowLayout {
  Rect rect;
  int edge_band_rows;
  FontSize title_font;
  Point title_position;
  Size close_button_size;
  Point close_button_offset;  // From the dialog's corner.
  int gradient_start_column;
};
const DialogWindowLayout& CurrentDialogLayout();

class DialogWindow : public ControlBase {
 public:
  // Counts as an open popup from here to its end, so that popups over it do not blur it again.
  DialogWindow();
  ~DialogWindow() override;

  // The next Draw renders the title again.
  void SetTitle(std::u16string title);
  void SetTitlePosition(Point position) { title_position_ = position; }
  void SetTitleFont(FontSize font) { title_font_ = font; }
  // Before the first Draw: the fill, or the gradient's start and end; the third is kept only.
  void SetColors(Color first, Color second, Color third);
  void SetFlags(uint32_t flags) { flags_ = flags; }
  uint32_t flags() const { return flags_; }
  // With dialog_flags::kCloseAtPosition.
  void SetClosePosition(Point position) { close_position_ = position; }

  // The dialog stays in its rectangle.
  void SetPosition(Point) override;
  void SetDimensions(Size) override;
  EFI_STATUS SetFocus(bool) override { return EFI_SUCCESS; }
  EFI_STATUS Draw() override;
  // EFI_ABORTED: the close button was pressed. EFI_SUCCESS: the close button took the action.
  // EFI_UNSUPPORTED: the action is the subclass's.
  EFI_STATUS HandleAction(ActionRecord& action) override;

 protected:
  // The body as drawn, for a subclass that lays parts over it; empty before the first Draw.
  const Image& body_pixels() const { return body_.image; }
  void OnRetire() override;

 private:
  EFI_STATUS BuildBody();
  void DrawTitle();
  void DrawTitleRule();
  void DrawCloseButton();
  Image CloseFace(bool highlighted) const;
  void Close();

  std::u16string title_;
  Point title_position_;
  FontSize title_font_;
  Color colors_[3] = {0xF7BD00, 0x262304, 0};
  Point close_position_;
  uint32_t flags_ = dialog_flags::kDefault;
  LayerPtr saved_background_;
  Layer body_;
  Layer title_layer_;
  Layer title_rule_;
  bool title_rendered_ = false;
  std::unique_ptr<Button> close_button_;
  bool close_pressed_ = false;
  bool counted_ = true;
};

}  // namespace parlen
