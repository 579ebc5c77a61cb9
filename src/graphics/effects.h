// Blur, softened edges, and the outline and shadow of popup windows.
#pragma once

#include <functional>

#include "graphics/surface.h"
#include "uefi/types.h"

namespace parlen {

// Each pixel becomes the mean of the pixels of the box around it that lie inside the image. The box
// is from 1 x 1 to 11 x 11. On EFI_OUT_OF_RESOURCES the image is untouched.
EFI_STATUS BoxBlur(Surface image, Size box);

// Brings `blurred`, the box blur of `before`, up to the blur of `after`, blurring again only around
// the pixels that differ. All three have one size. `prepare`, when given, makes a piece copied out
// of `after`, with the place where it lies, into what is blurred: the pictures are then `before`
// and `after` each so prepared. On a failure `blurred` may be part done.
EFI_STATUS BlurWhereChanged(Surface blurred, ConstSurface after, ConstSurface before, Size box,
                            const std::function<void(Surface, Point)>& prepare = {});

// A 3 x 3 blur of one rectangle.
EFI_STATUS BlurScreenArea(Surface buffer, Rect area);

// A 3 x 3 blur of the drawn pixels, in which transparent neighbours count as dark.
EFI_STATUS SoftenImageEdges(Surface image);

// For a window image with margins of 9 pixels at the top and left and 14 at the right and bottom:
// the black outline just inside the margins, and the shadow in them.
void DrawFrameEdge(Surface image);
void DrawFrameShadow(Surface image);

}  // namespace parlen
