#include "graphics/text/text_image.h"

#include <algorithm>
#include <utility>

#include "graphics/text/glyph_cache.h"

namespace parlen {
namespace {

// No screen is wider, and it bounds the memory that another driver's string can ask for.
constexpr int kWidestTextImage = 8192;

// Where glyphs overlap the larger coverage counts.
void DrawGlyph(Surface image, Point pen, const Glyph& glyph) {
  const Rect ink = glyph.ink.Moved(pen);
  const Rect part = ink.Intersect(image.bounds());
  for (int y = part.y; y < part.bottom(); ++y) {
    const uint8_t* coverage = &glyph.coverage[(y - ink.y) * ink.width + part.x - ink.x];
    for (Color& pixel : image.Row(y).subspan(part.x, part.width)) {
      pixel = std::max(pixel, WithAlpha(pixel, *coverage++));
    }
  }
}

}  // namespace

TextImage RenderTextToImage(std::u16string_view text, FontSize font, Color color) {
  GlyphSource glyphs(font);
  int ascent = 0, descent = 0, right = 0, pen = 0;
  for (const char16_t character : text) {
    const Glyph& glyph = glyphs[character];
    ascent = std::max(ascent, -glyph.ink.y);
    descent = std::max(descent, glyph.ink.bottom());
    if (!glyph.ink.empty()) right = pen + glyph.ink.right();
    pen += glyph.advance;
  }

  auto image =
      Image::Allocate({std::min(right, kWidestTextImage), ascent + descent}, WithAlpha(color, 0));
  if (!image) return {.complete = false};
  image->per_pixel_alpha = true;
  pen = 0;
  for (const char16_t character : text) {
    const Glyph& glyph = glyphs[character];
    DrawGlyph(*image, {pen, ascent}, glyph);
    pen += glyph.advance;
  }
  return {std::move(*image), ascent, !glyphs.missed()};
}

TextImage RenderTextOverColor(std::u16string_view text, FontSize font, Color background,
                              Color color) {
  TextImage rendered = RenderTextToImage(text, font, color);
  if (!ColorDiffers(background, kKeyColor)) return rendered;
  for (int y = 0; y < rendered.height(); ++y) {
    for (Color& pixel : rendered.image.surface().Row(y)) {
      Paint(pixel, AlphaBlendPixel(pixel, background, AlphaOf(pixel)));
    }
  }
  return rendered;
}

}  // namespace parlen
