#include "platform/firmware_font.h"

#include <algorithm>
#include <string>

#include "platform/escapes.h"
#include "platform/hii_strings.h"
#include "platform/module_state.h"
#include "uefi/services.h"

namespace parlen {
namespace {

struct GlyphWidthCache {
  Buffer<> pixels = Buffer<>::Allocate(UINT16_MAX + 1).value_or(Buffer<>());  // 0: not measured
};

void FreeImage(EFI_IMAGE_OUTPUT* image) {
  const PoolPtr<EFI_IMAGE_OUTPUT> record(image);
  const PoolPtr<uint32_t> bitmap(image ? image->Image.Bitmap : nullptr);
}

std::optional<uint8_t> MeasureGlyph(char16_t character) {
  EFI_HII_FONT_PROTOCOL* const font = Hii().font;
  EFI_IMAGE_OUTPUT* image = nullptr;
  if (!font || Failed(font->GetGlyph(font, character, nullptr, &image, nullptr)) || !image) {
    return std::nullopt;
  }
  const auto width = static_cast<uint8_t>(image->Width);
  FreeImage(image);
  return width;
}

// A glyph that the font lacks is as wide as a blank.
size_t GlyphWidth(char16_t character) {
  if (character == kNarrowMarker || character == kWideMarker) return 0;
  Buffer<>& cache = State<GlyphWidthCache>().pixels;
  if (!cache.empty() && cache[character] != 0) return cache[character];
  const auto width = MeasureGlyph(character);
  if (!width) return character == u' ' ? kGlyphCellWidth : GlyphWidth(u' ');
  if (!cache.empty()) cache[character] = *width;
  return *width;
}

}  // namespace

size_t GetStringCells(std::u16string_view text) {
  size_t pixels = 0;
  for (const char16_t character : StripEscapeSequences(text)) pixels += GlyphWidth(character);
  return pixels / kGlyphCellWidth;
}

bool IsWideGlyph(char16_t character) { return GlyphWidth(character) / kGlyphCellWidth == 2; }

size_t CountCharsThatFit(std::u16string_view text, size_t cells) {
  size_t count = 0;
  while (count < text.size()) {
    if (const size_t sequence = EscapeSequenceLength(text.substr(count))) {
      count += sequence;
      continue;
    }
    const size_t needed = GlyphWidth(text[count]) / kGlyphCellWidth;
    if (needed > cells) break;
    cells -= needed;
    ++count;
  }
  return count;
}

Result<RenderedString> RenderStringToImage(std::u16string_view text, uint32_t foreground,
                                           uint32_t background) {
  EFI_HII_FONT_PROTOCOL* const font = Hii().font;
  if (!font) return Error{EFI_NOT_FOUND};
  const std::u16string terminated(text);
  const EFI_FONT_DISPLAY_INFO look = {foreground, background, 0, {}};
  EFI_IMAGE_OUTPUT* image = nullptr;
  const auto render = [&](EFI_HII_ROW_INFO** rows, size_t* row_count) {
    return font->StringToImage(font, EFI_HII_OUT_FLAG_WRAP, terminated.c_str(), &look, &image, 0, 0,
                               rows, row_count, nullptr);
  };

  EFI_HII_ROW_INFO* rows = nullptr;
  size_t row_count = 0;
  if (const EFI_STATUS status = render(&rows, &row_count); Failed(status)) return Error{status};
  FreeImage(image);
  const PoolPtr<EFI_HII_ROW_INFO> first_row(rows);
  if (!first_row || row_count == 0) return Error{EFI_NOT_FOUND};

  EFI_IMAGE_OUTPUT target = {static_cast<uint16_t>(first_row->LineWidth),
                             static_cast<uint16_t>(first_row->LineHeight),
                             {}};
  auto pixels = Buffer<uint32_t>::Allocate(size_t{target.Width} * target.Height);
  if (!pixels) return Error{EFI_OUT_OF_RESOURCES};
  target.Image.Bitmap = pixels->data();
  image = &target;
  if (const EFI_STATUS status = render(nullptr, nullptr); Failed(status)) return Error{status};
  return RenderedString{target.Width, target.Height, std::move(*pixels)};
}

}  // namespace parlen
