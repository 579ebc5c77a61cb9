// One line of text as pixels.
#pragma once

#include <string_view>

#include "graphics/surface.h"

namespace parlen {

struct TextImage {
  int width() const { return image.width(); }
  int height() const { return image.height(); }

  // The text's colour, with the glyphs' coverage as alpha. It ends with the last inked glyph, and
  // is as high as the glyphs are.
  Image image = {};
  int ascent = 0;  // The row of the baseline.
  // False when memory was short: then glyphs, or the whole image, are missing.
  bool complete = true;
};

TextImage RenderTextToImage(std::u16string_view text, FontSize font, Color color);

// Also blends the colours over `background`, unless that is the key colour; the alpha stays.
TextImage RenderTextOverColor(std::u16string_view text, FontSize font, Color background,
                              Color color);

}  // namespace parlen
