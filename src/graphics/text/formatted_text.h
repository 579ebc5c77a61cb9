// Text with colour and position escapes, as setup strings may carry them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/text/text_block.h"

namespace parlen {

// A run of text between two escapes.
struct TextSegment {
  std::u16string text;
  Color color;
  std::optional<int> x;  // On the canvas; without it the run follows the one before.
};

// Nothing when the text holds no escape. `color` is that of text which no escape colours.
std::optional<std::vector<TextSegment>> SplitColorSegments(std::u16string_view text, FontSize font,
                                                           Color color);
std::u16string StripColorEscapes(std::u16string_view text);
// The first run without its trailing blanks, or all of a text without escapes.
std::u16string GetFirstTextSegment(std::u16string_view text);

// Adds one-shot layers. Plain text is one block. Text with escapes is cut to one line under
// text_block::kEllipsis and otherwise wrapped, however high that makes it; colours end with a line.
EFI_STATUS DrawFormattedText(Rect rect, std::u16string_view text, const TextStyle& style);
// The same for lines that are broken already.
EFI_STATUS DrawFormattedText(Rect rect, std::span<const std::u16string> lines,
                             const TextStyle& style);

// The colours of a control's text.
inline constexpr Color kFocusedTextColor = 0xFFD000;
inline constexpr Color kFocusedTextBackground = 0x625109;
inline constexpr Color kGreyedTextColor = 0x646464;
inline constexpr Color kDimTextColor = 0x828282;  // Grayed links and memos.

// One line of a control, in the colours of its state.
EFI_STATUS DrawTextInBox(Rect rect, std::u16string_view text, FontSize font, bool focused,
                         bool greyed);

}  // namespace parlen
