#include "graphics/screen.h"

#include <utility>

#include "graphics/pointer.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/module_state.h"

namespace parlen {
namespace {

void SetMode(ScreenContext& screen, Size mode) {
  screen.mode = mode;
  screen.canvas = CanvasForMode(mode);
  screen.viewport_x = screen.viewport_y = 0;
  screen.layout = &PickLayout(screen.canvas);
  screen.font = screen.layout->font;
}

}  // namespace

ScreenContext& Screen() { return State<ScreenContext>(); }

EFI_STATUS CreateScreenContext() {
  FreeScreenContext();
  const std::optional<Size> mode = GraphicsModeSize();
  if (!mode) return EFI_UNSUPPORTED;
  auto compose = Image::Allocate(CanvasForMode(*mode), kBlack);
  auto shown = Image::Allocate(CanvasForMode(*mode), kBlack);
  if (!compose || !shown) return EFI_OUT_OF_RESOURCES;

  const RaisedPriority priority(TPL_NOTIFY);
  ScreenContext& screen = Screen();
  SetMode(screen, *mode);
  screen.compose = std::move(*compose);
  screen.shown = std::move(*shown);
  return EFI_SUCCESS;
}

void FreeScreenContext() {
  ScreenContext& screen = Screen();
  if (screen.pointer_block.shown_buffer) StopMouse();

  const RaisedPriority priority(TPL_NOTIFY);
  screen.layers.Clear();
  screen.background_layer.Reset();
  screen.image_cache.clear();
  screen.compose = {};
  screen.shown = {};
  SetMode(screen, kMinimumCanvas);
}

std::optional<Size> GraphicsModeSize() {
  const std::optional<Resolution> mode = GetGopResolution();
  if (!mode) return std::nullopt;
  return Size{static_cast<int>(mode->width), static_cast<int>(mode->height)};
}

}  // namespace parlen
