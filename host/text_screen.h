// The text console, behind the simple text output protocol: a grid of cells that a test can read,
// also drawn on the display.
#pragma once

#include <string>
#include <vector>

#include "host/display.h"

namespace parlen::host {

struct Cell {
  // 0 in the right half of a wide character.
  char16_t character = u' ';
  uint8_t attribute = 0;
};

class TextScreen : public EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL {
 public:
  // Mode 0 is 80 x 25, mode 1 is not supported, mode 2 is 100 x 31, and mode 3 fills the display,
  // which may be null.
  explicit TextScreen(Display* display);
  TextScreen(const TextScreen&) = delete;
  TextScreen& operator=(const TextScreen&) = delete;

  size_t columns() const { return columns_; }
  size_t rows() const { return rows_; }
  const Cell& At(size_t column, size_t row) const { return cells_.at(row * columns_ + column); }
  // Without its trailing blanks.
  std::u16string Line(size_t row) const;
  // All lines, each ended by a line feed.
  std::u16string Text() const;
  bool Shows(std::u16string_view text) const { return Text().find(text) != std::u16string::npos; }
  // Everything that was ever printed, in order.
  const std::u16string& transcript() const { return transcript_; }

 private:
  EFI_STATUS OnReset(bool extended);
  EFI_STATUS OnOutputString(const char16_t* text);
  EFI_STATUS OnQueryMode(size_t mode, size_t* columns, size_t* rows);
  EFI_STATUS OnSetMode(size_t mode);
  EFI_STATUS OnSetAttribute(size_t attribute);
  EFI_STATUS OnClearScreen();
  EFI_STATUS OnSetCursorPosition(size_t column, size_t row);
  EFI_STATUS OnEnableCursor(bool visible);
  void Put(char16_t character);
  void FeedLine();
  void Draw(size_t column, size_t row);

  Display* display_;
  SIMPLE_TEXT_OUTPUT_MODE mode_{};
  // The columns and rows of each mode.
  std::vector<Resolution> grids_;
  size_t columns_ = 0;
  size_t rows_ = 0;
  std::vector<Cell> cells_;
  std::u16string transcript_;
};

}  // namespace parlen::host
