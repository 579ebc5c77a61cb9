// The TrueType faces of the font package: loading them, and measuring with them. Without fonts
// every text is 0 pixels wide and draws nothing. The width markers of HII strings never show.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/geometry.h"
#include "platform/bytes.h"
#include "uefi/types.h"

namespace parlen {

// From the firmware volumes, or from the bytes of a package, which are copied. EFI_UNSUPPORTED on
// any failure, and then no fonts are loaded.
EFI_STATUS LoadFonts();
EFI_STATUS LoadFonts(ByteView package);
void FreeFonts();

// The x at which each character starts, and after them the width of the text.
std::vector<int> MeasureChars(std::u16string_view text, FontSize font);

// The sum of the characters' advances.
int GetTextWidth(std::u16string_view text, FontSize font);

// How many leading characters end within `max_width`.
size_t GetTextFitIndex(std::u16string_view text, FontSize font, int max_width);

// The width of the widest of the texts.
int GetWidestTextWidth(std::span<const std::u16string> texts, FontSize font);

// The largest font, from `largest` down a pixel at a time, at which the widest of the texts is at
// most `max_width` wide: for labels that must stay whole inside a box whose size is fixed, in
// every language. Never below one pixel.
FontSize FitFontToWidth(std::span<const std::u16string> texts, FontSize largest, int max_width);
FontSize FitFontToWidth(std::u16string_view text, FontSize largest, int max_width);

}  // namespace parlen
