#include "graphics/text/word_wrap.h"

#include <algorithm>

#include "graphics/text/font.h"
#include "graphics/text/markup.h"
#include "platform/text.h"

namespace parlen {
namespace {

// The characters of a text that take room, and the index of each in that text.
struct VisibleText {
  explicit VisibleText(std::u16string_view text) {
    for (size_t i = 0; i < text.size();) {
      const size_t escape = LeadingEscapeLength(text.substr(i));
      if (escape == 0 && !IsWidthMarker(text[i])) {
        characters.push_back(text[i]);
        indexes.push_back(i);
      }
      i += std::max<size_t>(escape, 1);
    }
  }

  std::u16string characters;
  std::vector<size_t> indexes;
};

// How many characters a line uses up, the last of which may be a blank that is dropped.
struct Break {
  size_t taken;
  bool at_blank;
};

// `fits` characters of `text` fit on the line, and at least one more follows them.
Break ChooseBreak(std::u16string_view text, size_t fits) {
  if (fits <= 1) return {1, false};
  const std::u16string_view fitting = text.substr(0, fits);
  const size_t blank = fitting.rfind(u' ');
  if (!BreaksBetweenAnyCharacters(fitting.back()) && blank != fitting.npos && blank > 0) {
    return {blank + 1, true};
  }
  // The last character that fits opens the next line.
  return {KeepClosingPunctuation(text, fits - 1, fits), false};
}

void WrapParagraph(std::u16string_view text, FontSize font, int max_width, size_t indent,
                   TextLines& lines) {
  const VisibleText visible(text);
  const std::u16string_view characters = visible.characters;
  const std::vector<int> offsets = MeasureChars(characters, font);
  const std::u16string blanks(indent, u' ');
  const int indent_width = indent ? MeasureChars(blanks, font).back() : 0;
  bool indented = false;  // The line continues the paragraph after a break at a blank.
  const auto add_line = [&](std::u16string_view line) {
    lines.push_back(indented ? blanks + std::u16string(line) : std::u16string(line));
  };
  size_t line_start = 0;  // In `text`, while `first` counts visible characters.
  for (size_t first = 0; first + 1 < characters.size();) {
    const int room = max_width - (indented ? indent_width : 0);
    size_t end = first;
    while (end < characters.size() && offsets[end + 1] - offsets[first] <= room) ++end;
    if (end == characters.size()) break;
    const Break cut = ChooseBreak(characters.substr(first), end - first);
    first += cut.taken;
    const size_t next_start = visible.indexes[first - 1] + 1;
    add_line(text.substr(line_start, next_start - line_start - (cut.at_blank ? 1 : 0)));
    line_start = next_start;
    indented = cut.at_blank && indent > 0;
  }
  add_line(text.substr(line_start));
}

}  // namespace

TextLines SplitTextLines(std::u16string_view text) {
  TextLines lines;
  std::u16string line;
  for (const char16_t character : text) {
    if (character == u'\n') {
      lines.push_back(line);
      line.clear();
    } else if (character != u'\r') {
      line.push_back(character);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

TextLines WrapTextToWidth(std::u16string_view text, FontSize font, int max_width, size_t indent) {
  TextLines lines;
  for (const std::u16string& paragraph : SplitTextLines(text)) {
    WrapParagraph(paragraph, font, max_width, indent, lines);
  }
  return lines;
}

}  // namespace parlen
