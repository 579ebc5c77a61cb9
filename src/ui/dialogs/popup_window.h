// The base of everything that opens over the page: a tinted body with a shadow, a title and a close
// button, and a copy of what it covers.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "graphics/layer.h"
#include "ui/controls/button.h"

namespace parlen {

struct PopupStyle {
  // Built over a blurred copy of the screen. Otherwise a flat box, without title or close button.
  bool translucent = true;
  bool title = true;
  bool close_button = true;
  bool tint = true;
  bool panel = true;  // An opaque inner panel below the title bar.
  bool shadow = true;
  bool blur_screen = true;
  std::optional<Point> close_position = std::nullopt;  // Instead of the top right corner.
  Color tint_color = 0x9C7D00;
  std::optional<Color> outline_color = 0x3D3103;  // Of the flat box; none without it.
  Color fill_color = 0x3D3103;
  std::optional<Color> fill_end = std::nullopt;  // The flat box shades down to it from the fill.
  Color title_color = kBlack;
};

// Set the rectangle, title and style before the first Draw, which captures the screen and builds
// the body. A subclass draws its content after PopupWindow::Draw.
class PopupWindow : public ControlBase {
 public:
  ~PopupWindow() override { Close(); }

  void SetTitle(std::u16string title) { title_ = std::move(title); }
  void SetStyle(const PopupStyle& style) { style_ = style; }

  // Puts the screen back at once; destroying or retiring does too. The next Draw opens it afresh.
  void Close();

  EFI_STATUS SetFocus(bool) override { return EFI_SUCCESS; }
  EFI_STATUS Draw() override;
  // EFI_ABORTED when the close button was pressed.
  EFI_STATUS HandleAction(ActionRecord& action) override;

 protected:
  // The most that fits the screen, with the shadow. A small screen shows only part of the canvas.
  static Size MaximumSize();
  // Moved down to `min_top`, as far as there is room.
  static Rect CentredOnScreen(Size size, int min_top = 0);
  int TitleWidth() const;
  void OnRetire() override;

 private:
  Rect OuterRect() const;
  EFI_STATUS SaveScreen();
  EFI_STATUS BuildBody();
  void PaintGlass(Surface body, Rect window) const;
  void PaintTitle(Surface body, Rect window) const;
  void DrawCloseButton();

  std::u16string title_;
  PopupStyle style_;
  LayerPtr covered_;
  bool blurred_ = false;  // Instead of `covered_`, the whole screen was saved.
  bool counted_ = false;  // In PopupNestingCount.
  Layer body_;
  std::unique_ptr<Button> close_button_;
  bool close_pressed_ = false;
};

}  // namespace parlen
