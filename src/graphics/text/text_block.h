// Blocks of plain text, aligned in a rectangle: drawn into a picture, or as one-shot layers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "graphics/surface.h"
#include "uefi/types.h"

namespace parlen {

// Without an alignment, lines start at the left and are centred vertically.
namespace text_block {
inline constexpr uint32_t kCentre = 0x2;
inline constexpr uint32_t kRight = 0x4;
inline constexpr uint32_t kTop = 0x8;
inline constexpr uint32_t kBottom = 0x10;
inline constexpr uint32_t kWrap = 0x40;       // Unless the width is 0.
inline constexpr uint32_t kEllipsis = 0x100;  // Cut what is too wide and end it in "...".
inline constexpr uint32_t kBlend = 0x200;     // Blend into the caller's picture instead of copying.
inline constexpr uint32_t kLeftMargin = 0x400;
inline constexpr uint32_t kBoxPositioned = 0x800;  // Centre text after a position escape on grey.
// A box in the background colour behind the text. The rounded kinds have a corner radius of 0,
// so every kind fills the whole block.
inline constexpr uint32_t kBox = 0x1000;
inline constexpr uint32_t kRoundedBox = 0x2000;
inline constexpr uint32_t kTopRoundedBox = 0x4000;
inline constexpr uint32_t kBottomRoundedBox = 0x8000;
inline constexpr uint32_t kAnyBox = kBox | kRoundedBox | kTopRoundedBox | kBottomRoundedBox;
}  // namespace text_block

struct TextStyle {
  FontSize font = {};
  Color color = kWhite;
  Color background = kKeyColor;
  uint32_t flags = 0;
};

// Draws over the whole of `block`. Lines that do not fit its height entirely are dropped.
// EFI_OUT_OF_RESOURCES when some line could not be rendered; the others are drawn.
EFI_STATUS RenderTextBlock(Surface block, std::u16string_view text, const TextStyle& style);

// The same into a new image, which has per-pixel alpha when the background is the key colour. A
// single line makes `size` grow to hold it; wrapped text fills in a height of 0. Nothing when
// memory is short.
std::optional<Image> RenderTextBlock(Size size, std::u16string_view text, const TextStyle& style);

// Adds such an image as a one-shot layer; nothing for an empty text. EFI_OUT_OF_RESOURCES, and no
// layer, when memory is short.
EFI_STATUS AddTextLayer(Rect rect, std::u16string_view text, const TextStyle& style);
// The same for lines that are broken already.
EFI_STATUS AddTextLayer(Rect rect, std::span<const std::u16string> lines, const TextStyle& style);
// AddTextLayer that also heeds text_block::kEllipsis.
EFI_STATUS AddTextLayerEllipsis(Rect rect, std::u16string_view text, const TextStyle& style);

// The text itself if it fits, else its start and "...".
std::u16string CutWithEllipsis(std::u16string_view text, FontSize font, int max_width);

}  // namespace parlen
