#include "platform/wrap_text.h"

#include "platform/escapes.h"
#include "platform/firmware_font.h"
#include "platform/text.h"

namespace parlen {
namespace {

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
