// The text-entry field of the edit controls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "graphics/geometry.h"
#include "uefi/types.h"

namespace parlen {

struct EditFieldStyle {
  FontSize font = {};
  bool focused = false;
  bool editing = false;                        // Otherwise the text is shown selected.
  std::optional<size_t> caret = std::nullopt;  // Shown before this character.
  // The field is the layout's picture, at that picture's size, if the picture can be loaded.
  bool image_style = false;
  uint8_t attribute = 0;  // If not 0, gives the colour of the text on the picture.
};

// Adds the field as a one-shot layer; EFI_OUT_OF_RESOURCES, and no layer, when memory is short.
EFI_STATUS DrawEditField(Rect rect, std::u16string_view text, const EditFieldStyle& style);

// Where a field with the picture begins its text.
int CentredTextX(int field_width, std::u16string_view text, FontSize font);

// The caret index nearest to `x` in a text that starts at `origin_x`. Left of that it is the end.
size_t CharIndexAtX(std::u16string_view text, FontSize font, int origin_x, int x);

}  // namespace parlen
