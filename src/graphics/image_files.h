// Pictures from the firmware volumes.
#pragma once

#include "graphics/surface.h"
#include "uefi/types.h"

namespace parlen {

// Empty when the file is missing or cannot be decoded. A PNG file has per-pixel alpha.
Image LoadImageFromFv(const EFI_GUID& file);

// The same, loaded once and kept until the screen context is freed.
const Image& CachedImage(const EFI_GUID& file);

}  // namespace parlen
