#include "graphics/console/text_screen.h"

#include <algorithm>
#include <string>

#include "graphics/console/text_buffers.h"
#include "platform/escapes.h"
#include "platform/firmware_font.h"
#include "platform/module_state.h"
#include "uefi/console.h"
#include "uefi/services.h"

namespace parlen {
namespace {

constexpr TextSize kLargestSize = {512, 256};
constexpr size_t kBoxColumn = 17;

constexpr uint8_t kForegroundBits = 0x0F;
constexpr uint8_t kBackgroundBits = 0x70;
constexpr uint8_t kFirstAnsiForeground = 30;
constexpr uint8_t kFirstAnsiBackground = 40;

TextBuffers& Buffers() { return State<TextBuffers>(); }

uint8_t EfiColour(int ansi_colour) {
  constexpr uint8_t kColours[] = {EFI_BLACK, EFI_RED,     EFI_GREEN, EFI_BROWN,
                                  EFI_BLUE,  EFI_MAGENTA, EFI_CYAN,  EFI_LIGHTGRAY};
  return ansi_colour >= 0 && ansi_colour < std::ssize(kColours) ? kColours[ansi_colour] : EFI_BLACK;
}

uint8_t ApplyColours(const ColourEscape& escape, unsigned attribute) {
  if (escape.last) {
    attribute = (attribute & kForegroundBits) | EfiColour(*escape.last - kFirstAnsiBackground) << 4;
  }
  if (escape.second) {
    attribute = (attribute & kBackgroundBits) | EfiColour(*escape.second - kFirstAnsiForeground);
  }
  if (escape.first) attribute = (attribute & ~EFI_BRIGHT) | *escape.first * EFI_BRIGHT;
  return attribute & (kForegroundBits | kBackgroundBits);
}

}  // namespace

TextSize TextScreenSize() { return Buffers().size; }

void SetTextScreenSize(TextSize size) {
  size = {std::clamp<size_t>(size.columns, 1, kLargestSize.columns),
          std::clamp<size_t>(size.rows, 1, kLargestSize.rows)};
  TextBuffers& buffers = Buffers();
  if (size == buffers.size) return;
  std::vector<TextCell> cells;
  for (size_t row = 0; row < size.rows; ++row) {
    for (size_t column = 0; column < size.columns; ++column) {
      cells.push_back(GetScreenCell(column, row));
    }
  }
  buffers.size = size;
  buffers.back = std::move(cells);
  ForgetConsoleContents();
}

void AllocScreenBuffers() {
  ClearScreenBuffer(kNormalText);
  ForgetConsoleContents();
}

void ClearScreenBuffer(uint8_t attribute) {
  Buffers().back.assign(Buffers().back.size(), {u' ', attribute});
}

void ClearConsole(uint8_t attribute) {
  ForgetConsoleContents();
  auto* const console = SystemTable().ConOut;
  if (!console) return;
  console->EnableCursor(console, false);
  console->SetAttribute(console, attribute);
  if (!Failed(console->ClearScreen(console))) {
    Buffers().front.assign(Buffers().back.size(), {u' ', attribute});
  }
}

void ClearScreen(uint8_t attribute) {
  ClearScreenBuffer(attribute);
  ClearConsole(attribute);
  MarkRowsDirty(0, TextScreenSize().rows - 1);
}

void ForgetConsoleContents() { Buffers().front.assign(Buffers().back.size(), kUnknownCell); }

void WriteScreenString(size_t column, size_t row, std::u16string_view text, uint8_t attribute) {
  TextBuffers& buffers = Buffers();
  if (row >= buffers.size.rows || column >= buffers.back.size()) return;
  size_t index = row * buffers.size.columns + column;
  uint8_t current = attribute;
  while (!text.empty() && index < buffers.back.size()) {
    if (const size_t sequence = EscapeSequenceLength(text)) {
      if (const auto colours = ParseColourEscape(text)) current = ApplyColours(*colours, attribute);
      text.remove_prefix(sequence);
      continue;
    }
    const char16_t character = text.front();
    text.remove_prefix(1);
    if (character == kNarrowMarker || character == kWideMarker) continue;

    buffers.back[index].character = character;
    const uint8_t colours = current != kKeepAttribute ? current : attribute;
    const size_t end = std::min(index + (IsWideGlyph(character) ? 2 : 1), buffers.back.size());
    for (; index < end; ++index) {
      if (colours != kKeepAttribute) buffers.back[index].attribute = colours;
    }
  }
}

void PutScreenChar(char16_t character, size_t column, size_t row) {
  SetScreenCell(column, row, {character, kBrightText});
}

void DrawTextBox(size_t top, size_t width, size_t height) {
  if (width < 2 || height == 0) return;
  const std::u16string line(width - 2, u'─');
  const size_t bottom = top + height - 1;
  WriteScreenString(kBoxColumn, top, u'┌' + line + u'┐', kKeepAttribute);
  WriteScreenString(kBoxColumn, bottom, u'└' + line + u'┘', kKeepAttribute);
  for (size_t row = top + 1; row < bottom; ++row) {
    WriteScreenString(kBoxColumn, row, u"│", kKeepAttribute);
    WriteScreenString(kBoxColumn + width - 1, row, u"│", kKeepAttribute);
  }
}

TextCell GetScreenCell(size_t column, size_t row) {
  TextBuffers& buffers = Buffers();
  if (column >= buffers.size.columns || row >= buffers.size.rows) return {};
  return buffers.Row(buffers.back, row)[column];
}

void SetScreenCell(size_t column, size_t row, TextCell cell) {
  TextBuffers& buffers = Buffers();
  if (column >= buffers.size.columns || row >= buffers.size.rows) return;
  buffers.Row(buffers.back, row)[column] = cell;
}

void MarkRowsDirty(size_t first, size_t last) {
  TextBuffers& buffers = Buffers();
  buffers.first_dirty_row = std::min({buffers.first_dirty_row, first, last});
  buffers.last_dirty_row = std::max({buffers.last_dirty_row, first, last});
}

}  // namespace parlen
