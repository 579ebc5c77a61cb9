// The text screen: drawing goes into a buffer of cells, and a flush sends the console only what
// has changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace parlen {

// EFI text attributes.
inline constexpr uint8_t kKeepAttribute = 0x00;
inline constexpr uint8_t kNormalText = 0x07;
inline constexpr uint8_t kBrightText = 0x0F;

struct TextSize {
  size_t columns = 0;
  size_t rows = 0;
  bool operator==(const TextSize&) const = default;
};
inline constexpr TextSize kFullTextSize = {128, 40};
inline constexpr TextSize kFallbackTextSize = {80, 24};

struct TextCell {
  char16_t character = u' ';
  uint8_t attribute = kNormalText;
  bool operator==(const TextCell&) const = default;
};

TextSize TextScreenSize();
// Keeps the cells that are on the screen in both sizes.
void SetTextScreenSize(TextSize size);
// The size of the console's current mode.
std::optional<TextSize> QueryConsoleSize();
// Cuts the text screen down to that size, in each direction in which it is larger.
void ShrinkTextScreenToConsole();
// Switches the console to a mode of the text screen's size, or both to the fallback size.
void SetTextMode();

// Starts afresh: blank cells, and nothing known about what the console shows.
void AllocScreenBuffers();
void ClearScreenBuffer(uint8_t attribute);
// Clears the console and hides its cursor; the cells stay, to be flushed again.
void ClearConsole(uint8_t attribute);
// Clears the cells and the console.
void ClearScreen(uint8_t attribute);
// Call when something else has drawn over the console: the next flush then sends every cell.
void ForgetConsoleContents();

// These change cells only; the caller marks the rows. Long text runs on into the next row.
void WriteScreenString(size_t column, size_t row, std::u16string_view text, uint8_t attribute);
void PutScreenChar(char16_t character, size_t column, size_t row);
// A single-line frame whose left edge is at column 17.
void DrawTextBox(size_t top, size_t width, size_t height);
// Off the screen, a read gives a blank and a write does nothing.
TextCell GetScreenCell(size_t column, size_t row);
void SetScreenCell(size_t column, size_t row, TextCell cell);

void MarkRowsDirty(size_t first, size_t last);
void FlushTextScreen();

}  // namespace parlen
