#include "ui/decorations.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "graphics/effects.h"
#include "graphics/image_files.h"
#include "graphics/screen.h"
#include "graphics/text/text_block.h"
#include "platform/hii_strings.h"
#include "resources/string_ids.h"
#include "ui/graphical_ui.h"
#include "ui/ui_host.h"

namespace parlen {
namespace {

constexpr Color kPlainBackground = 0x16181C;
constexpr Size kBackdropBlur{5, 5};

struct DecorationLayers {
  int background_picture_height = 0;
  Layer main_frame_restore;
  Layer footer;
  Layer help_restore;
  Layer help_decoration;
  // Kept from one popup to the next: they are as large as the canvas.
  Layer unblurred_screen;
  Layer backdrop;
  // Set while the backdrop is the blur of the unblurred screen with the help panel, placed so,
  // empty. The next one then needs blurring only where the screen has changed since.
  std::optional<std::pair<Rect, Rect>> backdrop_panel;
  int popup_nesting_count = 0;
};

// A canvas larger than the picture repeats the picture's last column and row.
void FillFromPicture(Surface canvas, ConstSurface picture) {
  if (picture.empty()) return;
  const int width = std::min(canvas.width(), picture.width());
  for (int y = 0; y < canvas.height(); ++y) {
    const auto from = picture.Row(std::min(y, picture.height() - 1)).first(width);
    const auto to = canvas.Row(y);
    std::fill(std::copy(from.begin(), from.end(), to.begin()), to.end(), from.back());
  }
}

EFI_STATUS LoadBackground(Layer& layer) {
  if (const EFI_STATUS status = layer.Allocate(Screen().bounds()); Failed(status)) return status;
  const Image picture = LoadImageFromFv(Layout().background_image);
  ClearSurface(layer.image, kPlainBackground);
  FillFromPicture(layer.image, picture);
  layer.blend.key_transparent = false;
  UiState<DecorationLayers>().background_picture_height =
      picture.empty() ? Screen().canvas.height : picture.height();
  return EFI_SUCCESS;
}

EFI_STATUS ShowRestoreLayer(Layer& layer, Rect area) {
  if (!layer.listed()) {
    if (const EFI_STATUS status = layer.AllocateSnapshot(area); Failed(status)) return status;
  }
  ShowLayer(layer);
  return EFI_SUCCESS;
}

void AddFooterImageLayer() {
  auto& layers = UiState<DecorationLayers>();
  Layer& footer = layers.footer;
  if (!footer.listed()) {
    footer.image = LoadImageFromFv(Layout().footer_image);
    footer.image.per_pixel_alpha = false;
    footer.position = {0, layers.background_picture_height - footer.image.height()};
  }
  ShowLayer(footer);
}

void DrawDescriptionTitle() {
  AddTextLayer(Layout().help_title_rect, GetOwnString(strings::kDescription),
               {.font = Screen().font});
}

bool CopyShownScreen(Layer& layer) {
  if (layer.image.empty() && Failed(layer.Allocate(Screen().bounds()))) return false;
  layer.blend.key_transparent = false;
  CopyRectToBuffer(layer.image, {}, Screen().shown);
  return true;
}

// The backdrop is a blur of the screen with the help panel empty, of which this makes `piece`, the
// part of the screen at `at`.
void EmptyHelpPanel(Surface piece, Point at) {
  const auto& layers = UiState<DecorationLayers>();
  const Layer& panel = layers.help_decoration;
  if (!panel.listed()) return;
  CopyRectToBuffer(piece, layers.help_restore.position - at, layers.help_restore.image);
  BlitAlphaImage(piece, panel.position - at, panel.image, panel.image.per_pixel_alpha);
}

std::pair<Rect, Rect> HelpPanelPlace() {
  const auto& layers = UiState<DecorationLayers>();
  if (!layers.help_decoration.listed()) return {};
  return {layers.help_restore.rect(), layers.help_decoration.rect()};
}

// Before the unblurred screen is taken again: from it the last backdrop was made.
bool BlurBackdrop() {
  auto& layers = UiState<DecorationLayers>();
  Layer& backdrop = layers.backdrop;
  const ConstSurface shown = Screen().shown;
  const auto panel = HelpPanelPlace();
  if (std::exchange(layers.backdrop_panel, std::nullopt) == panel &&
      backdrop.image.size() == shown.size() &&
      BlurWhereChanged(backdrop.image, shown, layers.unblurred_screen.image, kBackdropBlur,
                       EmptyHelpPanel) == EFI_SUCCESS) {
    layers.backdrop_panel = panel;
    return true;
  }
  if (!CopyShownScreen(backdrop)) return false;
  EmptyHelpPanel(backdrop.image, {});
  if (BoxBlur(backdrop.image, kBackdropBlur) == EFI_SUCCESS) layers.backdrop_panel = panel;
  return true;
}

void ShowFrostedBackdrop() {
  auto& layers = UiState<DecorationLayers>();
  ShowLayerOnTop(layers.backdrop);
  if (layers.help_decoration.listed()) {
    if (UiHost* host = CurrentUiHost()) host->DrawHelpContent();
    DrawDescriptionTitle();
  }
  ComposeScreen();
}

}  // namespace

EFI_STATUS CreateBackgroundLayers() {
  ScreenContext& screen = Screen();
  if (!screen.live()) return EFI_NOT_READY;
  if (!screen.background_layer.listed()) {
    if (const EFI_STATUS status = LoadBackground(screen.background_layer); Failed(status)) {
      return status;
    }
  }
  ShowLayer(screen.background_layer);
  ResendScreen();  // Somebody else may have drawn on the screen.
  return EFI_SUCCESS;
}

EFI_STATUS DrawMainFrameBackground() {
  const EFI_STATUS status = ShowRestoreLayer(UiState<DecorationLayers>().main_frame_restore,
                                             Layout().frame_rect(FrameType::kMain));
  AddFooterImageLayer();
  return status;
}

EFI_STATUS DrawHelpFrameBackground() {
  auto& layers = UiState<DecorationLayers>();
  Layer& panel = layers.help_decoration;
  if (!panel.listed()) {
    panel.image = LoadImageFromFv(Layout().help_decoration_image);
    panel.position = Layout().help_decoration_position;
  }
  const Rect area = panel.image.empty() ? Layout().frame_rect(FrameType::kHelp) : panel.rect();
  if (const EFI_STATUS status = ShowRestoreLayer(layers.help_restore, area); Failed(status)) {
    return status;
  }
  ShowLayer(panel);
  DrawDescriptionTitle();
  return EFI_SUCCESS;
}

void EraseToBackground(Rect area) {
  auto image = AllocImageBuffer(area.size());
  if (!image) return;
  CopyRectFromBuffer(Screen().background_layer.image, area.origin(), *image);
  AddOneShotLayer(area.origin(), std::move(*image), {.key_transparent = false});
}

bool BlurScreenForPopup() {
  auto& layers = UiState<DecorationLayers>();
  if (layers.popup_nesting_count++ > 0) return false;
  const bool blurred = BlurBackdrop();
  // A blur that cannot be undone is worse than none.
  if (!CopyShownScreen(layers.unblurred_screen)) {
    layers.backdrop_panel.reset();
    return false;
  }
  if (blurred) ShowFrostedBackdrop();
  return true;
}

void RestoreBlurredScreen() {
  auto& layers = UiState<DecorationLayers>();
  ShowLayerOnTop(layers.unblurred_screen);
  ComposeScreen();
  layers.unblurred_screen.Unlink();
  layers.backdrop.Unlink();
}

const Image* FrostedBackdrop() {
  const Layer& backdrop = UiState<DecorationLayers>().backdrop;
  return backdrop.listed() ? &backdrop.image : nullptr;
}

void CountOpaquePopup() { ++UiState<DecorationLayers>().popup_nesting_count; }

void EndPopupBlur() {
  int& count = UiState<DecorationLayers>().popup_nesting_count;
  count = std::max(count - 1, 0);
}

int PopupNestingCount() { return UiState<DecorationLayers>().popup_nesting_count; }

}  // namespace parlen
