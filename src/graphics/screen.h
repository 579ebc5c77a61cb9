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

// The canvas is the size of a layout: the large one where the mode holds it, else the small one. A
// larger mode shows it in its middle, and a smaller one a part of it.
constexpr Size CanvasForMode(Size mode) {
  constexpr Size kTall{1920, 1200};
  constexpr Size kLarge{1920, 1080};
  if (mode == kTall) return kTall;
  return mode.width >= kLarge.width && mode.height >= kLarge.height ? kLarge : kMinimumCanvas;
}

// The resolution of the current graphics mode; nothing without a graphics output.
std::optional<Size> GraphicsModeSize();

struct ScreenContext {
  // Between CreateScreenContext and FreeScreenContext.
  bool live() const { return !compose.empty(); }
  Rect bounds() const { return Rect::At({}, canvas); }
  // The part of the canvas that is on the screen.
  Rect viewport() const { return Rect::At({viewport_x, viewport_y}, mode).Intersect(bounds()); }
  // Whether the screen shows only a part of the canvas, and pans.
  bool virtual_canvas() const { return mode.width < canvas.width || mode.height < canvas.height; }
  int line_height() const { return font.line_height(); }

  Size mode = kMinimumCanvas;
  Size canvas = kMinimumCanvas;
  // The canvas pixel at the screen's top left; negative when the screen is larger. The pointer
  // service reads these.
  int32_t viewport_x = 0;
  int32_t viewport_y = 0;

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
// Blacks out the screen around a canvas that is smaller than it.
void ClearScreenMargins();
// Stops a pointer that is bound to the context, unlists all layers and frees all pixels.
void FreeScreenContext();

// Blends the pending layers and sends those that changed something to the screen.
// EFI_INVALID_PARAMETER without a live context, EFI_ACCESS_DENIED during another compose.
// A screen smaller than the canvas follows the pointer, or shows `reveal` until the pointer moves.
EFI_STATUS ComposeScreen(std::optional<Rect> reveal = std::nullopt);
// Somebody else may have drawn on the screen: the next compose sends all of it.
void ResendScreen();

}  // namespace parlen
