// Drawing one image over another. The destination keeps its own top bytes.
#pragma once

#include <cstdint>
#include <optional>

#include "graphics/surface.h"

namespace parlen {

// What becomes of an image's pixels, beside their own alpha.
struct BlendOptions {
  // Pixels of the key colour are left out. Has no effect with per-pixel alpha.
  bool key_transparent = true;
  // Fades the whole image.
  std::optional<uint8_t> global_alpha = std::nullopt;
  // Mixes the outermost drawn pixel of each row and column half into the result.
  bool edge_smoothing = false;
};

void BlitAlphaImage(Surface buffer, Point at, ConstSurface image, bool per_pixel_alpha,
                    BlendOptions options = {});

// Blends each pixel by its top byte. This is how rendered text gets onto a picture.
void BlendRectToBuffer(Surface buffer, Point at, ConstSurface image);

// Lays `color` over the rectangle at the given opacity.
void TintRect(Surface surface, Rect rect, Color color, uint8_t alpha);

}  // namespace parlen
