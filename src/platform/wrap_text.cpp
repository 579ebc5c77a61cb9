#include "platform/wrap_text.h"

#include <algorithm>

#include "platform/escapes.h"
#include "platform/firmware_font.h"
#include "platform/text.h"

namespace parlen {
namespace {

// Where a line that ends inside a word ends, given the `length` characters that fit: closing
// punctuation after them stays with the character before it. Escapes take no part.
size_t BreakInsideWord(std::u16string_view segment, size_t length) {
  std::u16string shown;
  std::vector<size_t> at;
  for (size_t i = 0; i < segment.size();) {
    if (const size_t sequence = EscapeSequenceLength(segment.substr(i))) {
      i += sequence;
      continue;
    }
    shown.push_back(segment[i]);
    at.push_back(i++);
  }
  const size_t fits = std::lower_bound(at.begin(), at.end(), length) - at.begin();
  if (fits == 0) return length;
  const size_t cut = KeepClosingPunctuation(shown, fits, fits);
  // Escapes before the character that moves on go with it, since they are meant for it.
  return cut < fits ? at[cut - 1] + 1 : length;
}

// Takes the next line off the front of a segment.
std::u16string_view TakeLine(std::u16string_view& segment, size_t cells) {
  size_t length = CountCharsThatFit(segment, cells);
  size_t dropped = 0;
  if (length < segment.size()) {
    // A blank just behind what fits ends the line as well as one inside it.
    const size_t blank = segment.rfind(u' ', length);
    if (blank != 0 && blank != std::u16string_view::npos) {
      length = blank;
      dropped = 1;
    } else if (GetStringCells(segment.substr(0, length)) == 0) {
      ++length;  // not even one glyph fits, but the text must go on
    } else {
      length = BreakInsideWord(segment, length);
    }
  }
  const std::u16string_view line = segment.substr(0, length);
  segment.remove_prefix(length + dropped);
  return line;
}

}  // namespace

std::vector<std::u16string> WrapText(std::u16string_view text, size_t cells) {
  std::vector<std::u16string> lines;
  std::u16string_view colour;
  while (!text.empty()) {
    std::u16string_view segment = TakeSegment(text).text;
    do {
      const std::u16string_view line = TakeLine(segment, cells);
      lines.emplace_back(ParseColourEscape(line) ? u"" : colour).append(line);
      if (const auto last = ExtractColourEscape(line); !last.empty()) colour = last;
    } while (!segment.empty());
  }
  return lines;
}

}  // namespace parlen
