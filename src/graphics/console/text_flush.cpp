// The firmware's console is slow, so a flush sends as few characters, in as few calls, as it can.
#include <algorithm>
#include <string>
#include <utility>

#include "graphics/console/text_buffers.h"
#include "graphics/pointer.h"
#include "platform/events.h"
#include "platform/firmware_font.h"
#include "platform/module_state.h"
#include "uefi/console.h"
#include "uefi/services.h"

namespace parlen {
namespace {

using Cells = std::span<const TextCell>;

// Leaving out fewer cells than this costs more, in cursor moves, than sending them.
constexpr size_t kWorthSkipping = 11;
// Stands in the second cell of a wide glyph.
constexpr char16_t kCovered = 0xFFFF;

// The cells as the console will show them. Whatever would move its cursor elsewhere (a control
// character, a wide glyph in the last cell) becomes a blank.
std::vector<TextCell> AsShown(Cells cells) {
  std::vector<TextCell> shown(cells.begin(), cells.end());
  for (size_t i = 0; i < shown.size(); ++i) {
    char16_t& character = shown[i].character;
    if (character < u' ' || character == kCovered) character = u' ';
    if (!IsWideGlyph(character)) continue;
    if (i + 1 == shown.size()) {
      character = u' ';
    } else {
      shown[i + 1] = {kCovered, shown[i].attribute};
      ++i;
    }
  }
  return shown;
}

struct Stretch {
  size_t length;
  bool send;
};

// What to do with the cells at the start of `wanted`.
Stretch NextStretch(Cells wanted, Cells shown) {
  const uint8_t attribute = wanted.front().attribute;
  const auto other_attribute = [&](TextCell cell) { return cell.attribute != attribute; };
  const size_t run = std::find_if(wanted.begin(), wanted.end(), other_attribute) - wanted.begin();
  if (run < kWorthSkipping || std::any_of(shown.begin(), shown.begin() + run, other_attribute)) {
    return {run, true};
  }

  size_t first = 0;
  while (first < run && wanted[first] == shown[first]) ++first;
  if (first >= kWorthSkipping) return {first, false};
  size_t last = run - 1;
  while (wanted[last] == shown[last]) --last;
  if (run - last < kWorthSkipping) return {run, true};
  return {last + (wanted[last + 1].character == kCovered ? 2 : 1), true};
}

class ConsoleWriter {
 public:
  explicit ConsoleWriter(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& console) : console_(console) {}

  void UpdateRow(size_t row, Cells wanted, Cells shown) {
    console_.EnableCursor(&console_, false);
    HideMouseNear(row);
    std::optional<size_t> cursor;
    for (size_t column = 0; column < wanted.size();) {
      const Stretch stretch = NextStretch(wanted.subspan(column), shown.subspan(column));
      if (stretch.send) {
        if (cursor != column) console_.SetCursorPosition(&console_, column, row);
        Send(wanted.subspan(column, stretch.length));
        cursor = column + stretch.length;
      }
      column += stretch.length;
    }
  }

 private:
  static void HideMouseNear(size_t row) {
    const auto pointer = PointerPosition();
    if (!pointer) return;
    const size_t pointer_row = pointer->y / kGlyphCellHeight;
    if (row == 0 || (pointer_row <= row + 1 && row <= pointer_row + 1)) HideMouse();
  }

  void Send(Cells cells) {
    if (attribute_ != cells.front().attribute) {
      attribute_ = cells.front().attribute;
      console_.SetAttribute(&console_, *attribute_);
    }
    std::u16string text;
    for (const TextCell cell : cells) {
      if (cell.character != kCovered) text += cell.character;
    }
    console_.OutputString(&console_, text.c_str());
  }

  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& console_;
  std::optional<uint8_t> attribute_;
};

}  // namespace

void FlushTextScreen() {
  if (!SystemTable().ConOut) return;
  const RaisedPriority exclusive(TPL_CALLBACK);  // the hot-key poll prints too
  TextBuffers& buffers = State<TextBuffers>();
  const size_t bottom = buffers.size.rows - 1;
  const size_t first = std::exchange(buffers.first_dirty_row, SIZE_MAX);
  const size_t last = std::min(std::exchange(buffers.last_dirty_row, 0), bottom);

  ConsoleWriter writer(*SystemTable().ConOut);
  for (size_t row = first; row <= last; ++row) {
    // Writing the bottom-right cell would make the console scroll.
    const size_t length = buffers.size.columns - (row == bottom ? 1 : 0);
    const std::vector<TextCell> wanted = AsShown(buffers.Row(buffers.back, row).first(length));
    const std::span<TextCell> shown = buffers.Row(buffers.front, row);
    if (std::equal(wanted.begin(), wanted.end(), shown.begin())) continue;
    writer.UpdateRow(row, wanted, shown);
    std::copy(wanted.begin(), wanted.end(), shown.begin());
  }
}

}  // namespace parlen
