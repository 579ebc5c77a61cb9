#include "graphics/text/font.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "graphics/text/glyph_cache.h"
#include "graphics/text/markup.h"
#include "platform/module_state.h"
#include "platform/volume_files.h"
#include "resources/file_guids.h"

namespace parlen {
namespace {

struct FontState {
  std::unique_ptr<GlyphCache> glyphs;
};

}  // namespace

GlyphSource::GlyphSource(FontSize font) : font_(font), cache_(State<FontState>().glyphs.get()) {}

const Glyph& GlyphSource::operator[](char16_t character) {
  // Some drivers end a prompt, which is always one line, with a line break.
  const bool line_break = character == u'\r' || character == u'\n';
  if (!cache_ || line_break || IsWidthMarker(character)) return blank_;
  if (font_.width < 0 || font_.height < 0 || font_ == FontSize{}) return blank_;
  const Glyph* glyph = cache_->Find(character, font_);
  missed_ |= !glyph;
  return glyph ? *glyph : blank_;
}

EFI_STATUS LoadFonts() {
  FreeFonts();
  const Result<VolumeSection> package = ReadRawFileFromFv(files::kFontPackage);
  return package ? LoadFonts(package->bytes()) : EFI_UNSUPPORTED;
}

EFI_STATUS LoadFonts(ByteView package) {
  FreeFonts();
  std::unique_ptr<FontFaces> faces = FontFaces::Open(package);
  if (!faces) return EFI_UNSUPPORTED;
  auto& glyphs = State<FontState>().glyphs;
  glyphs.reset(new (std::nothrow) GlyphCache(std::move(faces)));
  return glyphs ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

void FreeFonts() { State<FontState>().glyphs.reset(); }

std::vector<int> MeasureChars(std::u16string_view text, FontSize font) {
  GlyphSource glyphs(font);
  std::vector<int> offsets(text.size() + 1);
  for (size_t i = 0; i < text.size(); ++i) offsets[i + 1] = offsets[i] + glyphs[text[i]].advance;
  return offsets;
}

int GetTextWidth(std::u16string_view text, FontSize font) {
  return MeasureChars(text, font).back();
}

size_t GetTextFitIndex(std::u16string_view text, FontSize font, int max_width) {
  GlyphSource glyphs(font);
  size_t count = 0;
  for (int pen = 0; count < text.size(); ++count) {
    pen += glyphs[text[count]].advance;
    if (pen > max_width) break;
  }
  return count;
}

int GetWidestTextWidth(std::span<const std::u16string> texts, FontSize font) {
  int widest = 0;
  for (const auto& text : texts) widest = std::max(widest, GetTextWidth(text, font));
  return widest;
}

FontSize FitFontToWidth(std::span<const std::u16string> texts, FontSize largest, int max_width) {
  FontSize font = largest;
  while (font.width > 1 && font.height > 1 && GetWidestTextWidth(texts, font) > max_width) {
    --font.width;
    --font.height;
  }
  return font;
}

FontSize FitFontToWidth(std::u16string_view text, FontSize largest, int max_width) {
  const std::u16string texts[] = {std::u16string(text)};
  return FitFontToWidth(texts, largest, max_width);
}

}  // namespace parlen
