/*
 * Draws a character as a stem with one bar for each set bit of its code, in a cell one or two
 * glyph widths wide.
 */
#include "host/glyphs.h"

#include <algorithm>

namespace parlen::host {

bool IsWide(char16_t character) {
  return (character >= u'\u2E80' && character <= u'\uD7A3') ||
         (character >= u'\uF900' && character <= u'\uFAFF') ||
         (character >= u'\uFF01' && character <= u'\uFF60');
}

size_t GlyphWidth(char16_t character) {
  return IsWide(character) ? 2 * EFI_GLYPH_WIDTH : EFI_GLYPH_WIDTH;
}

bool HasGlyph(char16_t character) {
  return character >= u' ' && (character < u'\uE000' || character > u'\uF8FF');
}

std::vector<uint32_t> RenderGlyph(char16_t character, uint32_t foreground, uint32_t background) {
  constexpr size_t kBits = 16;
  const size_t width = GlyphWidth(character);
  std::vector<uint32_t> pixels(width * EFI_GLYPH_HEIGHT, background);
  if (character == u' ') return pixels;
  // A stem, with a bar on it for each bit that is set.
  for (size_t bit = 0; bit < kBits; ++bit) {
    // Bit n fills row n + 1, so bits 0 to 15 take rows 1 to 16. For 'A', 0x41, rows 1 and 7 get
    // bars of 6 pixels from column 1, and the others a single pixel.
    std::fill_n(&pixels[(bit + 1) * width + 1], character >> bit & 1 ? width - 2 : 1, foreground);
  }
  return pixels;
}

}  // namespace parlen::host
