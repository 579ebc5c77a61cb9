// What takes no room in a text: width markers, and colour and brace escapes.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/escapes.h"

namespace parlen {

constexpr bool IsWidthMarker(char16_t character) {
  return character == kNarrowMarker || character == kWideMarker;
}

// The length of the well-formed escape with which `text` starts, or 0.
inline size_t LeadingEscapeLength(std::u16string_view text) {
  if (!text.starts_with(kEscape)) return 0;
  if (const auto colour = ParseColourEscape(text)) return colour->length;
  const auto brace = ParseBraceEscape(text);
  return brace ? brace->length : 0;
}

}  // namespace parlen
