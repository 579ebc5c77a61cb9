// Measuring and rendering text with the firmware's own bitmap font.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/buffer.h"
#include "platform/result.h"

namespace parlen {

inline constexpr size_t kGlyphCellWidth = 8;
inline constexpr size_t kGlyphCellHeight = 19;

// Width in text cells; escape sequences take none.
size_t GetStringCells(std::u16string_view text);
// Cells times 19, the unit in which some layouts are given.
inline size_t GetStringDisplayWidth(std::u16string_view text) {
  return GetStringCells(text) * kGlyphCellHeight;
}
bool IsWideGlyph(char16_t character);
// How many leading characters fit in `cells`. Escape sequences are taken whole.
size_t CountCharsThatFit(std::u16string_view text, size_t cells);

struct RenderedString {
  size_t width = 0;
  size_t height = 0;
  Buffer<uint32_t> pixels;
};
// The text's first line; colours are 0x00RRGGBB.
Result<RenderedString> RenderStringToImage(std::u16string_view text, uint32_t foreground,
                                           uint32_t background);

}  // namespace parlen
