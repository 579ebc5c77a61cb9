#include "ui/dialogs/dialog_window.h"

#include <algorithm>
#include <array>

#include "graphics/box_styles.h"
#include "graphics/panels.h"
#include "graphics/screen.h"
#include "graphics/shapes.h"
#include "graphics/text/text_image.h"
#include "ui/decorations.h"
#include "ui/draw_pass.h"

namespace parlen {
namespace {

constexpr DialogWindowLayout kSmallLayout = {
    .rect = {0, 50, 1024, 680},
    .edge_band_rows = 5,
    .title_font = {18, 18},
    .title_position = {20, 75},
    .close_button_size = {21, 24},
    .close_button_offset = {1001, 4},
    .gradient_start_column = 200,
};
constexpr DialogWindowLayout kLargeLayout = {
    .rect = {0, 65, 1920, 960},
    .edge_band_rows = 7,
    .title_font = {28, 28},
    .title_position = {45, 100},
    .close_button_size = {37, 34},
    .close_button_offset = {1881, 6},
    .gradient_start_column = 380,
};

// Top band rows, from the edge inwards, as alpha and colour; the bottom band mirrors them.
constexpr std::array<uint32_t, 7> kEdgeColors = {0x1ED3B801, 0x3CD3B801, 0xFFD3B801, 0x3CD3B801,
                                                 0x1ED3B801, 0,          0};
constexpr std::array<uint32_t, 6> kTitleRuleColors = {0x21FAFAFA, 0x4AFAFAFA, 0xFFC4C4C4,
                                                      0xFF141414, 0xFF292929, 0x251B1B1B};
constexpr Color kTitleColor = 0x8C8C8C;
constexpr Color kTitleShadeColor = kBlack;
constexpr int kTitleMargin = 3;
constexpr int kTitleRuleGap = 2;

uint8_t AlphaOf(uint32_t color) { return static_cast<uint8_t>(color >> 24); }

void BlendRow(Surface surface, int y, uint32_t color) {
  TintRect(surface, {0, y, surface.width(), 1}, color & 0xFFFFFF, AlphaOf(color));
}

}  // namespace

const DialogWindowLayout& CurrentDialogLayout() {
  return IsLargeCanvas(Screen().canvas) ? kLargeLayout : kSmallLayout;
}

DialogWindow::DialogWindow() {
  CountOpaquePopup();
  const DialogWindowLayout& layout = CurrentDialogLayout();
  SetRect(layout.rect);
  title_position_ = layout.title_position;
  title_font_ = layout.title_font;
}

DialogWindow::~DialogWindow() { Close(); }

void DialogWindow::SetPosition(Point) {
  ControlBase::SetPosition(CurrentDialogLayout().rect.origin());
}

void DialogWindow::SetDimensions(Size) {
  ControlBase::SetDimensions(CurrentDialogLayout().rect.size());
}

void DialogWindow::SetTitle(std::u16string title) {
  title_ = std::move(title);
  title_rendered_ = false;
}

void DialogWindow::SetColors(Color first, Color second, Color third) {
  colors_[0] = first;
  colors_[1] = second;
  colors_[2] = third;
}

EFI_STATUS DialogWindow::Draw() {
  if (retired()) return EFI_UNSUPPORTED;
  if (!saved_background_) {
    saved_background_ = SaveScreenRect(rect());
    if (!saved_background_) return EFI_OUT_OF_RESOURCES;
  }
  if (body_.image.empty()) {
    if (const EFI_STATUS status = BuildBody(); Failed(status)) return status;
  }
  ShowLayer(body_);
  if (flags_ & dialog_flags::kTitle) DrawTitle();
  if (flags_ & dialog_flags::kCloseButton) DrawCloseButton();
  return EFI_SUCCESS;
}

// What the screen shows under the dialog, with the body drawn between the two edge bands.
EFI_STATUS DialogWindow::BuildBody() {
  const DialogWindowLayout& layout = CurrentDialogLayout();
  auto pixels = Image::Allocate(rect().size(), kBlack);
  const int band = std::min<int>(layout.edge_band_rows, kEdgeColors.size());
  const Size body_size{rect().width, rect().height - 2 * (band / 2)};
  auto body = AllocImageBuffer(body_size);
  if (!pixels || !body) return EFI_OUT_OF_RESOURCES;
  CopyRectFromBuffer(Screen().shown, rect().origin(), *pixels);
  if (flags_ & dialog_flags::kGradientBody) {
    DrawStyledBox(*body, 0, body_size,
                  {.flags = box_style::kHorizontalGradient | box_style::kGradientOverWholeBox,
                   .start = colors_[0],
                   .end = colors_[1],
                   .band = {layout.gradient_start_column, 0}});
  } else {
    FillRect(*body, body->bounds(), colors_[0]);
  }
  Surface target = pixels->surface();
  for (int y = 0; y < body_size.height; ++y) {
    std::span<Color> row = target.Row(y + band / 2);
    std::span<const Color> from = body->surface().Row(y);
    for (size_t x = 0; x < row.size(); ++x) row[x] = (row[x] & 0xFF000000) | (from[x] & 0xFFFFFF);
  }
  for (int r = 0; r < band && r < target.height(); ++r) {
    BlendRow(target, r, kEdgeColors[r]);
    BlendRow(target, target.height() - band + r, kEdgeColors[band - 1 - r]);
  }
  body_.image = std::move(*pixels);
  body_.position = rect().origin();
  body_.blend.key_transparent = false;
  return EFI_SUCCESS;
}

// Grey text with a black copy one pixel lower right, over the body.
void DialogWindow::DrawTitle() {
  if (!title_rendered_) {
    title_layer_.Reset();
    title_rendered_ = true;
  }
  if (!title_layer_.image.empty()) {
    ShowLayer(title_layer_);
    if (flags_ & dialog_flags::kTitleRule) DrawTitleRule();
    return;
  }
  if (title_.empty()) return;
  const TextImage grey = RenderTextOverColor(title_, title_font_, kKeyColor, kTitleColor);
  const TextImage black = RenderTextOverColor(title_, title_font_, kKeyColor, kTitleShadeColor);
  auto pixels = Image::Allocate(
      {grey.width() + kTitleMargin, std::max(grey.height(), title_font_.height) + kTitleMargin},
      kBlack);
  if (!pixels) return;
  CopyRectFromBuffer(body_.image, title_position_ - rect().origin(), *pixels);
  BlendRectToBuffer(*pixels, {}, grey.image);
  BlendRectToBuffer(*pixels, {1, 1}, black.image);
  title_layer_.image = std::move(*pixels);
  title_layer_.position = title_position_;
  title_layer_.blend.key_transparent = false;
  ShowLayer(title_layer_);
  if (flags_ & dialog_flags::kTitleRule) DrawTitleRule();
}

void DialogWindow::DrawTitleRule() {
  const int width = title_layer_.image.width();
  if (title_rule_.image.width() != width) {
    auto pixels = Image::Allocate({width, static_cast<int>(kTitleRuleColors.size())}, 0);
    if (!pixels) return;
    for (int r = 0; r < pixels->height(); ++r) {
      FillRect(*pixels, {0, r, width, 1}, kTitleRuleColors[r]);
    }
    pixels->per_pixel_alpha = true;
    title_rule_.image = std::move(*pixels);
    title_rule_.blend.key_transparent = false;
  }
  title_rule_.position = {title_layer_.position.x,
                          title_layer_.position.y + title_font_.height + kTitleRuleGap};
  ShowLayer(title_rule_);
}

Image DialogWindow::CloseFace(bool highlighted) const {
  const DialogWindowLayout& layout = CurrentDialogLayout();
  auto face = Image::Allocate(layout.close_button_size, kBlack);
  if (!face) return {};
  CopyRectFromBuffer(body_.image, layout.close_button_offset, *face);
  DrawCloseBox(*face, {.inner_glow = highlighted,
                       .cross = highlighted ? 0xFAFAFAu : 0xD2D2D2u,
                       .outline = 0x141414,
                       .glow = kWhite});
  return std::move(*face);
}

void DialogWindow::DrawCloseButton() {
  if (!close_button_) {
    const DialogWindowLayout& layout = CurrentDialogLayout();
    close_button_ = std::make_unique<Button>();
    close_button_->SetFaces(CloseFace(false), CloseFace(true));
    close_button_->SetFallbackGlyph(ButtonGlyph::kCross);
    close_button_->SetCallback([this](ActionRecord&) { close_pressed_ = true; });
    close_button_->SetPosition(flags_ & dialog_flags::kCloseAtPosition
                                   ? close_position_
                                   : rect().origin() + layout.close_button_offset);
  }
  close_button_->Draw();
}

EFI_STATUS DialogWindow::HandleAction(ActionRecord& action) {
  if (!(flags_ & dialog_flags::kCloseButton) || !close_button_) return EFI_UNSUPPORTED;
  close_pressed_ = false;
  const EFI_STATUS status = close_button_->HandleAction(action);
  if (Failed(status)) return status;
  return std::exchange(close_pressed_, false) ? EFI_ABORTED : EFI_SUCCESS;
}

// Puts back what the dialog covered, as it was at the first Draw.
void DialogWindow::Close() {
  const DrawPass pass;
  body_.Reset();
  title_layer_.Reset();
  title_rule_.Reset();
  close_button_.reset();
  if (saved_background_) {
    AddOneShotLayer(std::move(saved_background_));
    ComposeScreen();
  }
  if (std::exchange(counted_, false)) EndPopupBlur();
}

void DialogWindow::OnRetire() {
  ControlBase::OnRetire();
  Close();
}

}  // namespace parlen
