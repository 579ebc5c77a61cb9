// The cells behind the text screen, shared by its writers and its flush.
#pragma once

#include <span>
#include <vector>

#include "graphics/console/text_screen.h"

namespace parlen {

// Differs from every cell that can be drawn.
inline constexpr TextCell kUnknownCell = {u'\0', 0xFF};

struct TextBuffers {
  TextSize size = kFullTextSize;
  std::vector<TextCell> back = std::vector<TextCell>(size.columns * size.rows);
  std::vector<TextCell> front = std::vector(back.size(), kUnknownCell);  // what the console shows
  size_t first_dirty_row = SIZE_MAX;
  size_t last_dirty_row = 0;

  std::span<TextCell> Row(std::vector<TextCell>& cells, size_t row) const {
    return std::span(cells).subspan(row * size.columns, size.columns);
  }
};

}  // namespace parlen
