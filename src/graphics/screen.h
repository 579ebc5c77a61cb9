// The one context into which every graphical screen draws, and the compositor that shows it.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "graphics/layer.h"
#include "graphics/layout.h"
#include "graphics/surface.h"
#include "uefi/types.h"
#include "uefi/vendor/pointer.h"

namespace parlen {

// A smaller graphics mode shows a part of a canvas of this size.
inline constexpr Size kMinimumCanvas{1024, 768};

constexpr Size CanvasForMode(Size mode) {
  return {mode.width < kMinimumCanvas.width ? kMinimumCanvas.width : mode.width,
          mode.height < kMinimumCanvas.height ? kMinimumCanvas.height : mode.height};
}

// The resolution of the current graphics mode; nothing without a graphics output.
std::optional<Size> GraphicsModeSize();

struct ScreenContext {
  // Between CreateScreenContext and FreeScreenContext.
  bool live() const { return !compose.empty(); }
  Rect bounds() const { return Rect::At({}, canvas); }
  // The part of the canvas that is on the screen.
  Rect viewport() const {
    return Rect::At({static_cast<int>(viewport_x), static_cast<int>(viewport_y)}, mode);
  }
  bool virtual_canvas() const { return mode != canvas; }
  int line_height() const { return font.line_height(); }

  Size mode = kMinimumCanvas;
  Size canvas = kMinimumCanvas;
  // The canvas pixel at the screen's top left. The pointer service reads these.
  uint32_t viewport_x = 0;
  uint32_t viewport_y = 0;

  const LayoutMetrics* layout = &PickLayout(kMinimumCanvas);
  FontSize font = layout->font;

  Image compose;  // Where the layers are blended.
  Image shown;    // What the screen shows, without the pointer.
  DisplayList layers;
  Layer background_layer;           // Filled and listed by whoever starts the screen.
  PointerBlock pointer_block = {};  // All null unless the pointer is bound.

  struct CachedFile {
    EFI_GUID file;
    Image image;
  };
  std::vector<std::unique_ptr<CachedFile>> image_cache;
};

// Always there; without a live context it has no pixels and the small layout.
ScreenContext& Screen();
inline const LayoutMetrics& Layout() { return *Screen().layout; }

// Builds the context for the current graphics mode, in place of any other, with the layout and
// the font sizes for its canvas. EFI_UNSUPPORTED without a graphics output.
EFI_STATUS CreateScreenContext();
// Stops a pointer that is bound to the context, unlists all layers and frees all pixels.
void FreeScreenContext();

// Blends the pending layers and sends those that changed something to the screen.
// EFI_INVALID_PARAMETER without a live context, EFI_ACCESS_DENIED during another compose.
// A screen smaller than the canvas follows the pointer, or shows `reveal` until the pointer moves.
EFI_STATUS ComposeScreen(std::optional<Rect> reveal = std::nullopt);
// Somebody else may have drawn on the screen: the next compose sends all of it.
void ResendScreen();

}  // namespace parlen
