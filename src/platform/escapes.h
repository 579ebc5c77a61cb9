// In-band markup in texts: ESC[1;31;40m sets colours, ESC{p25;3# carries a kind and numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parlen {

inline constexpr char16_t kEscape = 0x1B;
// The UEFI glyph-width markers, which drawing skips.
inline constexpr char16_t kNarrowMarker = 0xFFF0;
inline constexpr char16_t kWideMarker = 0xFFF1;

// One number gives only `last`, two give `first` and `last`.
struct ColourEscape {
  std::optional<uint8_t> first;   // intensity
  std::optional<uint8_t> second;  // foreground
  std::optional<uint8_t> last;    // background
  size_t length = 0;              // characters, from the ESC to the 'm'
};
// The sequence at the start of the text, if there is one.
std::optional<ColourEscape> ParseColourEscape(std::u16string_view text);

struct BraceEscape {
  char kind = 0;
  std::vector<uint32_t> values;  // at least one
  size_t length = 0;             // characters, from the ESC to the '#'
};
std::optional<BraceEscape> ParseBraceEscape(std::u16string_view text);

// Length of the closed sequence of either kind at the start of the text, or 0.
size_t EscapeSequenceLength(std::u16string_view text);
std::u16string StripEscapeSequences(std::u16string_view text);
// The text's last colour sequence; empty when it has none.
std::u16string_view ExtractColourEscape(std::u16string_view text);

}  // namespace parlen
