// Reads the graphical screen as a person does: by finding the shape of a text among its pixels.
// A text is found in any colour and on a plain or vertically shaded background, but only on one
// line, and only while nothing covers it (the pointer may) and the driver has its fonts loaded.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "graphics/geometry.h"
#include "host/machine.h"

namespace parlen::test {

// Every place that shows the text, also as a part of a longer one; top to bottom within a font
// size.
std::vector<Rect> FindText(const host::Display& display, std::u16string_view text);

// The same, with the font size that drew each, and the screen row of its baseline.
struct FoundText {
  Rect place;
  int size;
  int baseline;
};
std::vector<FoundText> FindSizedText(const host::Display& display, std::u16string_view text);

bool Shows(const host::Display& display, std::u16string_view text);
inline bool Shows(host::Machine& machine, std::u16string_view text) {
  return Shows(machine.display(), text);
}

// Runs the machine until it shows the text; false if it does not within `limit`.
bool WaitForText(host::Machine& machine, std::u16string_view text,
                 host::Duration limit = std::chrono::seconds(5));

// The pixels of the bands `band` wide inside the left and right sides of `rect`: the room that a
// button keeps clear of its label in every language.
std::vector<uint32_t> SideBands(const host::Display& display, Rect rect, int band);

// Clicks the first place that shows the text; false if there is none.
[[nodiscard]] bool ClickText(host::Machine& machine, std::u16string_view text);

}  // namespace parlen::test
