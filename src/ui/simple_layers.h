// Small one-shot layers: they go with the composition that shows them, so draw them every time.
#pragma once

#include <optional>
#include <string_view>

#include "graphics/box_styles.h"
#include "graphics/geometry.h"
#include "uefi/types.h"

namespace parlen {

EFI_STATUS AddLineLayer(Point from, Point to, Color color);
EFI_STATUS AddStyledBoxLayer(Rect rect, const BoxStyle& style);
// A four-pixel line across the middle of the row.
EFI_STATUS AddSeparatorLayer(Rect row);
// The marker of a row that starts at `at`, centred on its height.
void AddRowIconLayer(Point at, int row_height);
// One line in the colours of a text attribute; equal nibbles give a transparent background.
EFI_STATUS DrawTextWithAttribute(Point at, std::u16string_view text, FontSize font,
                                 uint8_t attribute);

// Shows the picture that "FFSGUID:" and a GUID name, if there is one, as far as it fits the area.
// EFI_UNSUPPORTED for any other text.
EFI_STATUS AddFfsGuidImageLayer(Rect area, std::u16string_view text);

}  // namespace parlen
