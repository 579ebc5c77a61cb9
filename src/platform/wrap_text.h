// Word wrapping in text cells.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace parlen {

// Lines of at most `cells` cells, without line breaks. Each begins with the colour sequence that
// was in force at the end of the line before it.
std::vector<std::u16string> WrapText(std::u16string_view text, size_t cells);

}  // namespace parlen
