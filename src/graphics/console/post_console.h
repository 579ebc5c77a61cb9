// The scrolling message area of the text POST screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/console/text_screen.h"

namespace parlen {

struct PostConsoleState {
  size_t top = 0;  // the area; its bottom row is inside, its right column is not
  size_t bottom = 24;
  size_t right = 80;
  size_t cursor_column = 0;
  size_t cursor_row = 0;
  uint8_t attribute = kNormalText;
  bool shown = false;  // once set, every message reaches the console at once
};
PostConsoleState& PostConsole();

// The area and the cursor as at power-on.
void ResetPostConsole();
// Makes the whole screen the message area.
void ResetPostScrollRegion();

enum class MessageMode { kLine, kInline };
void WritePostMessage(std::u16string_view text, MessageMode mode);
// Moves what was printed so far below the first `reserved_rows` rows, and shows it.
void ShowPostConsole(size_t reserved_rows);

}  // namespace parlen
