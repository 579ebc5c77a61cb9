#include "ui/dialogs/popup_window.h"

#include <algorithm>

#include "graphics/box_styles.h"
#include "graphics/effects.h"
#include "graphics/screen.h"
#include "graphics/shapes.h"
#include "graphics/text/font.h"
#include "graphics/text/text_block.h"
#include "graphics/text/text_image.h"
#include "ui/decorations.h"
#include "ui/draw_pass.h"

namespace parlen {
namespace {

constexpr int kScreenMargin = 20;
constexpr Size kGlassBlur{3, 3};
constexpr uint8_t kTintAlpha = 204;
constexpr int kSharpTintBorder = 2;
constexpr int kTitleShift = 25;  // Leftward, twice over, to make room for the close button.
constexpr int kUnshadowedTitleTop = 8;
constexpr int kCloseButtonTop = 6;

}  // namespace

Size PopupWindow::MaximumSize() { return Screen().viewport().Inset(kScreenMargin).size(); }

Rect PopupWindow::CentredOnScreen(Size size, int min_top) {
  const Rect room = Screen().viewport().Inset(kScreenMargin);
  const Rect centred = room.Centred(size);
  const int top = std::min(std::max(centred.y, min_top), room.bottom() - size.height);
  return Rect::At({std::max(centred.x, room.x), std::max(top, room.y)}, size);
}

int PopupWindow::TitleWidth() const { return GetTextWidth(title_, Layout().popup_title_font); }

Rect PopupWindow::OuterRect() const {
  if (!style_.shadow) return rect();
  const LayoutMetrics& layout = Layout();
  return {rect().x - layout.popup_shadow_left, rect().y - layout.popup_shadow_top,
          rect().width + layout.popup_shadow_left + layout.popup_shadow_right,
          rect().height + layout.popup_shadow_top + layout.popup_shadow_bottom};
}

EFI_STATUS PopupWindow::Draw() {
  if (retired()) return EFI_UNSUPPORTED;
  if (!body_.listed()) {
    if (const EFI_STATUS status = SaveScreen(); Failed(status)) return status;
    if (const EFI_STATUS status = BuildBody(); Failed(status)) return status;
  }
  ShowLayerOnTop(body_);
  if (style_.translucent && style_.close_button) DrawCloseButton();
  return EFI_SUCCESS;
}

EFI_STATUS PopupWindow::SaveScreen() {
  if (style_.blur_screen && !std::exchange(counted_, true)) blurred_ = BlurScreenForPopup();
  if (blurred_) return EFI_SUCCESS;
  if (!covered_) covered_ = SaveScreenRect(OuterRect());
  return covered_ ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS PopupWindow::BuildBody() {
  const Rect outer = OuterRect();
  if (const EFI_STATUS status = body_.Allocate(outer); Failed(status)) return status;
  const Rect window = Rect::At(rect().origin() - outer.origin(), rect().size());
  if (!style_.translucent) {
    if (style_.fill_end) {
      DrawStyledBox(body_.image.surface().Crop(window), 0, window.size(),
                    {.flags = box_style::kVerticalGradient,
                     .start = style_.fill_color,
                     .end = *style_.fill_end});
    } else {
      FillRect(body_.image, window, style_.fill_color);
    }
    if (style_.outline_color) DrawRect(body_.image, window, *style_.outline_color);
    return EFI_SUCCESS;
  }
  body_.blend.key_transparent = false;
  // The help texts stay sharp beside the first popup and under its shadow, but its glass lies
  // over the blurred screen alone.
  CopyRectFromBuffer(Screen().shown, outer.origin(), body_.image);
  if (const Image* backdrop = blurred_ ? FrostedBackdrop() : nullptr) {
    CopyRectFromBuffer(*backdrop, rect().origin(), body_.image.surface().Crop(window));
  }
  PaintGlass(body_.image, window);
  if (style_.title) PaintTitle(body_.image, window);
  return EFI_SUCCESS;
}

void PopupWindow::PaintGlass(Surface body, Rect window) const {
  const LayoutMetrics& layout = Layout();
  BoxBlur(body, kGlassBlur);
  if (style_.tint) {
    TintRect(body, window, style_.tint_color, kTintAlpha);
    BlurScreenArea(body, window.Inset(kSharpTintBorder));
  }
  if (style_.panel) {
    const int top = layout.popup_panel_top + layout.popup_title_bar_height;
    FillRect(body,
             {window.x + layout.popup_panel_left, window.y + top,
              window.width - layout.popup_panel_left - layout.popup_panel_right,
              window.height - top - layout.popup_panel_bottom},
             style_.fill_color);
  }
  if (style_.shadow) {
    DrawFrameEdge(body);
    DrawFrameShadow(body);
  }
}

void PopupWindow::PaintTitle(Surface body, Rect window) const {
  const LayoutMetrics& layout = Layout();
  const int room = body.width() - kTitleShift - 2 * layout.popup_close_button_size;
  const FontSize font = layout.popup_title_font;
  const TextImage text =
      RenderTextToImage(CutWithEllipsis(title_, font, room), font, style_.title_color);
  const int bar_height = layout.popup_title_bar_height + layout.popup_panel_top;
  const int y = style_.shadow ? window.y + (bar_height - text.height()) / 2 : kUnshadowedTitleTop;
  BlendRectToBuffer(body, {(body.width() - text.width() - kTitleShift) / 2, y}, text.image);
}

void PopupWindow::DrawCloseButton() {
  const LayoutMetrics& layout = Layout();
  if (!close_button_) {
    close_button_ = std::make_unique<Button>();
    close_button_->SetFaces(layout.close_button_images,
                            {layout.popup_close_button_size, layout.popup_close_button_size});
    close_button_->SetFallbackGlyph(ButtonGlyph::kCross);
    close_button_->SetCallback([this](ActionRecord&) { close_pressed_ = true; });
  }
  const Point corner{rect().right() - layout.popup_close_right_inset - close_button_->rect().width,
                     rect().y + kCloseButtonTop};
  close_button_->SetPosition(style_.close_position.value_or(corner));
  close_button_->Draw();
}

EFI_STATUS PopupWindow::HandleAction(ActionRecord& action) {
  // Enter is meant for the popup's content, even while the pointer rests on the button.
  if (!close_button_ || !action.is_pointer()) return EFI_UNSUPPORTED;
  const EFI_STATUS status = close_button_->HandleAction(action);
  return std::exchange(close_pressed_, false) ? EFI_ABORTED : status;
}

void PopupWindow::Close() {
  const DrawPass pass;
  body_.Reset();
  close_button_.reset();
  if (covered_) {
    AddOneShotLayer(std::move(covered_));
    ComposeScreen();
  }
  if (std::exchange(blurred_, false)) RestoreBlurredScreen();
  if (std::exchange(counted_, false)) EndPopupBlur();
}

void PopupWindow::OnRetire() {
  ControlBase::OnRetire();
  Close();
}

}  // namespace parlen
