#include "graphics/screen.h"

#include <algorithm>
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
  // A screen larger than the canvas shows it in its middle, and pans no further.
  screen.viewport_x = std::min(0, (screen.canvas.width - mode.width) / 2);
  screen.viewport_y = std::min(0, (screen.canvas.height - mode.height) / 2);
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
  ClearScreenMargins();
  return EFI_SUCCESS;
}

void ClearScreenMargins() {
  const ScreenContext& screen = Screen();
  EFI_GRAPHICS_OUTPUT_PROTOCOL* output = GraphicsOutput();
  if (!output || !screen.live() || screen.virtual_canvas() || screen.mode == screen.canvas) return;
  const Rect canvas = screen.bounds().Moved({-screen.viewport_x, -screen.viewport_y});
  const auto [width, height] = screen.mode;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL black{};
  for (const Rect strip :
       {Rect{0, 0, width, canvas.y}, Rect{0, canvas.bottom(), width, height - canvas.bottom()},
        Rect{0, canvas.y, canvas.x, canvas.height},
        Rect{canvas.right(), canvas.y, width - canvas.right(), canvas.height}}) {
    if (strip.empty()) continue;
    output->Blt(output, &black, EfiBltVideoFill, 0, 0, strip.x, strip.y, strip.width, strip.height,
                0);
  }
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
