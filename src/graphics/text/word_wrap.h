// Breaking text into lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "graphics/geometry.h"

namespace parlen {

using TextLines = std::vector<std::u16string>;

// Breaks at line feeds only, and drops carriage returns. A final line feed starts no line.
TextLines SplitTextLines(std::u16string_view text);

// Also breaks at the last blank that fits, or anywhere in Chinese and Japanese text and overlong
// words; no line so made begins with closing punctuation. Every line takes at least one character.
// Escapes have no width and are never split. With an indent, a line that goes on after a break at a
// blank begins with that many blanks, within the width.
TextLines WrapTextToWidth(std::u16string_view text, FontSize font, int max_width,
                          size_t indent = 0);

}  // namespace parlen
