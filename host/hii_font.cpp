#include "host/hii_font.h"

#include <algorithm>
#include <string_view>

#include "host/binding.h"
#include "host/glyphs.h"
#include "host/pool.h"

namespace parlen::host {
namespace {

constexpr EFI_FONT_DISPLAY_INFO kDefaultStyle{0x989898, 0x000000, 0, {}};

size_t TextWidth(std::u16string_view text) {
  size_t width = 0;
  for (const char16_t character : text) width += GlyphWidth(character);
  return width;
}

EFI_IMAGE_OUTPUT* AllocateImage(uint16_t width, uint32_t background) {
  Pool& pool = Pool::Instance();
  EFI_IMAGE_OUTPUT image{width, EFI_GLYPH_HEIGHT, {}};
  image.Image.Bitmap = pool.Duplicate<uint32_t>(std::vector(width * EFI_GLYPH_HEIGHT, background));
  if (!image.Image.Bitmap) return nullptr;
  EFI_IMAGE_OUTPUT* result = pool.Duplicate<EFI_IMAGE_OUTPUT>({&image, 1});
  if (!result) pool.Free(image.Image.Bitmap);
  return result;
}

void Draw(std::u16string_view text, const EFI_FONT_DISPLAY_INFO& style, EFI_IMAGE_OUTPUT& image,
          size_t x, size_t y) {
  for (const char16_t character : text) {
    const size_t width = GlyphWidth(character);
    if (x + width > image.Width) return;
    const auto glyph = RenderGlyph(character, style.ForegroundColor, style.BackgroundColor);
    for (size_t row = 0; row < EFI_GLYPH_HEIGHT && y + row < image.Height; ++row) {
      std::copy_n(&glyph[row * width], width, image.Image.Bitmap + (y + row) * image.Width + x);
    }
    x += width;
  }
}

}  // namespace

HiiFont::HiiFont() : EFI_HII_FONT_PROTOCOL{} {
  BindMethod<&HiiFont::OnStringToImage>(StringToImage);
  BindMethod<&HiiFont::OnGetGlyph>(GetGlyph);
}

EFI_STATUS HiiFont::OnStringToImage(uint32_t flags, const char16_t* text,
                                    const EFI_FONT_DISPLAY_INFO* style, EFI_IMAGE_OUTPUT** image,
                                    size_t x, size_t y, EFI_HII_ROW_INFO** rows, size_t* row_count,
                                    size_t*) {
  if (!text || !image) return EFI_INVALID_PARAMETER;
  if (flags & EFI_HII_DIRECT_TO_SCREEN) return EFI_UNSUPPORTED;
  if (!style) style = &kDefaultStyle;
  const std::u16string_view line(text);
  const EFI_HII_ROW_INFO row{0, line.size() - 1, EFI_GLYPH_HEIGHT, TextWidth(line), 0};
  Pool& pool = Pool::Instance();
  EFI_HII_ROW_INFO* row_copy = rows ? pool.Duplicate<EFI_HII_ROW_INFO>({&row, 1}) : nullptr;
  if (rows && !row_copy) return EFI_OUT_OF_RESOURCES;
  if (!*image) *image = AllocateImage(x + row.LineWidth, style->BackgroundColor);
  if (!*image) {
    if (row_copy) pool.Free(row_copy);
    return EFI_OUT_OF_RESOURCES;
  }
  Draw(line, *style, **image, x, y);
  if (rows) *rows = row_copy;
  if (row_count) *row_count = 1;
  return EFI_SUCCESS;
}

EFI_STATUS HiiFont::OnGetGlyph(char16_t character, const EFI_FONT_DISPLAY_INFO* style,
                               EFI_IMAGE_OUTPUT** image, size_t* baseline) {
  if (!image || *image) return EFI_INVALID_PARAMETER;
  if (!HasGlyph(character)) return EFI_WARN_UNKNOWN_GLYPH;
  if (!style) style = &kDefaultStyle;
  *image = AllocateImage(GlyphWidth(character), style->BackgroundColor);
  if (!*image) return EFI_OUT_OF_RESOURCES;
  Draw({&character, 1}, *style, **image, 0, 0);
  if (baseline) *baseline = 0;
  return EFI_SUCCESS;
}

}  // namespace parlen::host
