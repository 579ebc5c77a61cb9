#include "graphics/text/formatted_text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

#include "graphics/screen.h"
#include "graphics/text/font.h"
#include "graphics/text/markup.h"
#include "graphics/text/word_wrap.h"

namespace parlen {
namespace {

using namespace text_block;

constexpr Color kPositionedBackground = 0x3C3C3C;

bool HasEscapes(std::u16string_view text) {
  for (; !text.empty(); text.remove_prefix(1)) {
    if (LeadingEscapeLength(text) != 0) return true;
  }
  return false;
}

Color AnsiColor(uint8_t code, bool bright) {
  constexpr uint8_t kCodesInPaletteOrder[] = {30, 34, 32, 36, 31, 35, 33, 37};
  constexpr size_t kCount = std::size(kCodesInPaletteOrder);
  size_t index = kCount - 1;
  while (index > 0 && kCodesInPaletteOrder[index] != code) --index;
  return kTextPalette[index + (bright ? kCount : 0)];
}

int PositionOf(const BraceEscape& escape, FontSize font) {
  const int64_t x = int64_t{font.width} * escape.values.front() / Layout().position_divisor;
  return std::min<int64_t>(x, UINT16_MAX);
}

// Each segment's layer reaches to the end of the row. A row of width 0 has no end.
EFI_STATUS AddTextSegmentLayers(Rect row, std::span<const TextSegment> segments, TextStyle style) {
  const Color background = style.background;
  const bool bounded = row.width > 0;
  int x = row.x;
  for (const TextSegment& segment : segments) {
    x = segment.x.value_or(x);
    const int room = bounded ? row.right() - x : 0;
    if (bounded && room <= 0) continue;

    style.color = segment.color;
    style.background = background;
    if (segment.x && (style.flags & kBoxPositioned)) {
      if (!ColorDiffers(background, kKeyColor)) style.background = kPositionedBackground;
      style.flags |= kCentre;
    }
    const std::u16string text = bounded && (style.flags & kEllipsis)
                                    ? CutWithEllipsis(segment.text, style.font, room)
                                    : segment.text;
    const EFI_STATUS status = AddTextLayer({x, row.y, room, row.height}, text, style);
    if (Failed(status)) return status;
    x += GetTextWidth(text, style.font);
  }
  return EFI_SUCCESS;
}

EFI_STATUS DrawRows(Rect rect, std::span<const std::u16string> lines, TextStyle style) {
  style.flags &= ~kWrap;
  Rect row{rect.x, rect.y, rect.width, Layout().row_height};
  for (const std::u16string& line : lines) {
    if (row.y >= Screen().canvas.height) break;
    const auto segments = SplitColorSegments(line, style.font, style.color);
    const EFI_STATUS status = segments ? AddTextSegmentLayers(row, *segments, style)
                                       : AddTextLayerEllipsis(row, line, style);
    if (Failed(status)) return status;
    row.y += style.font.line_height();
  }
  return EFI_SUCCESS;
}

}  // namespace

std::optional<std::vector<TextSegment>> SplitColorSegments(std::u16string_view text, FontSize font,
                                                           Color color) {
  if (!HasEscapes(text)) return std::nullopt;
  std::vector<TextSegment> segments;
  TextSegment current{{}, color, std::nullopt};
  const auto end_segment = [&] {
    if (current.text.empty()) return;
    segments.push_back(std::exchange(current, {{}, current.color, std::nullopt}));
  };
  for (bool bright = false; !text.empty();) {
    const size_t escape_length = LeadingEscapeLength(text);
    if (escape_length == 0) {
      if (!IsWidthMarker(text.front())) current.text.push_back(text.front());
    } else if (const auto escape = ParseColourEscape(text)) {
      end_segment();
      if (escape->first) bright = *escape->first & 1;
      current.color = escape->second ? AnsiColor(*escape->second, bright) : color;
    } else if (const auto brace = ParseBraceEscape(text)) {
      end_segment();
      if (brace->kind == 'p' && font.width != 0) current.x = PositionOf(*brace, font);
    }
    text.remove_prefix(std::max<size_t>(escape_length, 1));
  }
  end_segment();
  return segments;
}

std::u16string StripColorEscapes(std::u16string_view text) {
  const auto segments = SplitColorSegments(text, {}, kBlack);
  if (!segments) return std::u16string(text);
  std::u16string plain;
  for (const TextSegment& segment : *segments) plain += segment.text;
  return plain;
}

std::u16string GetFirstTextSegment(std::u16string_view text) {
  const auto segments = SplitColorSegments(text, {}, kBlack);
  if (!segments) return std::u16string(text);
  std::u16string first = segments->empty() ? u"" : segments->front().text;
  while (first.ends_with(u' ')) first.pop_back();
  return first;
}

EFI_STATUS DrawFormattedText(Rect rect, std::u16string_view text, const TextStyle& style) {
  if (!HasEscapes(text)) return AddTextLayerEllipsis(rect, text, style);
  const bool one_line = style.flags & kEllipsis;
  TextLines lines = one_line || rect.width <= 0 ? SplitTextLines(text)
                                                : WrapTextToWidth(text, style.font, rect.width);
  if (one_line) lines.resize(1);
  return DrawRows(rect, lines, style);
}

EFI_STATUS DrawFormattedText(Rect rect, std::span<const std::u16string> lines,
                             const TextStyle& style) {
  const bool formatted = std::any_of(lines.begin(), lines.end(), HasEscapes);
  return formatted ? DrawRows(rect, lines, style) : AddTextLayer(rect, lines, style);
}

EFI_STATUS DrawTextInBox(Rect rect, std::u16string_view text, FontSize font, bool focused,
                         bool greyed) {
  TextStyle style{.font = font, .flags = kBox | kBoxPositioned | kLeftMargin | kEllipsis};
  if (greyed) {
    style.color = kGreyedTextColor;
  } else if (focused) {
    style.color = kFocusedTextColor;
    style.background = kFocusedTextBackground;
  }
  return DrawFormattedText(rect, text, style);
}

}  // namespace parlen
