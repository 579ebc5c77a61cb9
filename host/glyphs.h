// The core's font. A glyph is no letter but a pattern of the bits of its character, so that equal
// texts look equal and different ones do not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "uefi/hii.h"

namespace parlen::host {

// Chinese, Japanese and Korean characters take two cells.
bool IsWide(char16_t character);
size_t GlyphWidth(char16_t character);
// Control characters and the private-use area have none.
bool HasGlyph(char16_t character);
// GlyphWidth by EFI_GLYPH_HEIGHT pixels, row by row.
std::vector<uint32_t> RenderGlyph(char16_t character, uint32_t foreground, uint32_t background);

}  // namespace parlen::host
