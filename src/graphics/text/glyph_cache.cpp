#include "graphics/text/glyph_cache.h"

#include <utility>

namespace parlen {

GlyphCache::Slot& GlyphCache::SlotFor(char16_t character, FontSize font) {
  // Each font size spreads its alphabet over a different part of the table.
  size_t index = character * size_t{5} + font.height * size_t{641} + font.width;
  for (;; ++index) {
    Slot& slot = slots_[index % kSlotCount];
    if (slot.font == FontSize{} || (slot.character == character && slot.font == font)) return slot;
  }
}

const Glyph* GlyphCache::Find(char16_t character, FontSize font) {
  if (const Slot& slot = SlotFor(character, font); slot.font == font) return &slot.glyph;

  std::optional<Glyph> glyph = faces_->Render(character, font);
  if (!glyph) return nullptr;
  if (glyph_count_ == kMostGlyphs || coverage_bytes_ > kMostCoverageBytes) {
    for (Slot& slot : slots_) slot = {};
    glyph_count_ = coverage_bytes_ = 0;
  }
  ++glyph_count_;
  coverage_bytes_ += glyph->coverage.size();
  Slot& slot = SlotFor(character, font);
  slot = {font, character, std::move(*glyph)};
  return &slot.glyph;
}

}  // namespace parlen
