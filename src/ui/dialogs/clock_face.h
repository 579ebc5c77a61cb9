// The picture of an analog clock.
#pragma once

#include "graphics/surface.h"
#include "uefi/types.h"

namespace parlen {

// The layout's face, or a plain one without it, with its three hands. Empty when memory is short.
Image RenderClockFace(const EFI_TIME& time);

}  // namespace parlen
