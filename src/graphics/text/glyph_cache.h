// The loaded fonts, and the glyphs rendered from them lately.
#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "graphics/text/font_faces.h"
#include "platform/events.h"

namespace parlen {

// Bounded: when it is full it starts afresh.
class GlyphCache {
 public:
  explicit GlyphCache(std::unique_ptr<FontFaces> faces) : faces_(std::move(faces)) {}

  // Valid until the next call. Null when the glyph cannot be had. The size must not be 0 x 0.
  const Glyph* Find(char16_t character, FontSize font);

 private:
  static constexpr size_t kSlotCount = 2048;
  static constexpr size_t kMostGlyphs = kSlotCount * 3 / 4;
  static constexpr size_t kMostCoverageBytes = 512 * 1024;

  struct Slot {
    FontSize font;  // 0 x 0 in a free slot.
    char16_t character = 0;
    Glyph glyph;
  };

  Slot& SlotFor(char16_t character, FontSize font);

  std::unique_ptr<FontFaces> faces_;
  std::array<Slot, kSlotCount> slots_;
  size_t glyph_count_ = 0;
  size_t coverage_bytes_ = 0;
};

// The way to the glyphs of one font size. Timer notifications draw text too, and must not enter the
// engine or the cache meanwhile, so it holds them off.
class GlyphSource {
 public:
  explicit GlyphSource(FontSize font);

  // Valid until the next call. Without fonts, and for a width marker, it is empty and has no
  // advance; so is a glyph that cannot be had.
  const Glyph& operator[](char16_t character);
  // Whether a glyph could not be had, for want of memory, since this source was made.
  bool missed() const { return missed_; }

 private:
  RaisedPriority priority_{TPL_NOTIFY};
  FontSize font_;
  GlyphCache* cache_;
  Glyph blank_;
  bool missed_ = false;
};

}  // namespace parlen
