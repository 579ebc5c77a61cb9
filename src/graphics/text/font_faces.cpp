#include "graphics/text/font_faces.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace parlen {
namespace {

// The engine overlooks the failure of one allocation, that of its hinting context, and would follow
// the null pointer. Refusing all that come after a failure makes it give up in good order.
void* FontMemoryAlloc(FT_Memory memory, long size) {
  bool& exhausted = *static_cast<bool*>(memory->user);
  void* block = exhausted ? nullptr : ::operator new(size, std::nothrow);
  exhausted = !block;
  return block;
}

void FontMemoryFree(FT_Memory, void* block) { ::operator delete(block); }

void* FontMemoryRealloc(FT_Memory memory, long old_size, long new_size, void* block) {
  void* moved = FontMemoryAlloc(memory, new_size);
  if (moved && block) {
    std::memcpy(moved, block, std::min(old_size, new_size));
    FontMemoryFree(memory, block);
  }
  return moved;
}

std::optional<Glyph> GlyphOf(const FT_GlyphSlotRec& slot) {
  constexpr int kFractionBits = 6;
  const FT_Bitmap& bitmap = slot.bitmap;
  Glyph glyph{.advance = static_cast<int>(slot.advance.x >> kFractionBits)};
  if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
    return glyph;

  auto coverage = Buffer<uint8_t>::AllocateUninitialized(size_t{bitmap.width} * bitmap.rows);
  if (!coverage) return std::nullopt;
  glyph.ink = {slot.bitmap_left, -slot.bitmap_top, static_cast<int>(bitmap.width),
               static_cast<int>(bitmap.rows)};
  for (int row = 0; row < glyph.ink.height; ++row) {
    std::memcpy(&(*coverage)[row * bitmap.width], bitmap.buffer + row * bitmap.pitch, bitmap.width);
  }
  glyph.coverage = std::move(*coverage);
  return glyph;
}

}  // namespace

FontFaces::FontFaces()
    : memory_(new FT_MemoryRec_{&exhausted_, FontMemoryAlloc, FontMemoryFree, FontMemoryRealloc}) {}

FontFaces::~FontFaces() { StopEngine(); }

std::unique_ptr<FontFaces> FontFaces::Open(ByteView package) {
  auto copy = Buffer<uint8_t>::CopyOf(package);
  if (!copy) return nullptr;
  std::unique_ptr<FontFaces> fonts(new FontFaces());
  fonts->package_ = std::move(*copy);
  return fonts->StartEngine() ? std::move(fonts) : nullptr;
}

bool FontFaces::StartEngine() {
  exhausted_ = false;
  if (FT_New_Library(memory_.get(), &library_) != FT_Err_Ok) return false;
  FT_Add_Default_Modules(library_);
  if (!OpenFaces() || exhausted_) StopEngine();
  return library_ != nullptr;
}

// Closes the faces too.
void FontFaces::StopEngine() {
  if (library_) FT_Done_Library(std::exchange(library_, nullptr));
}

bool FontFaces::OpenFaces() {
  ByteReader table(package_.bytes());
  const auto header = table.Read<FontPackageHeader>();
  if (!header || header->face_count == 0 || !faces_.Resize(header->face_count)) return false;
  for (Face& face : faces_) {
    const auto range = table.Read<FontRangeEntry>();
    if (!range || !Holds(package_.bytes(), range->offset, range->size)) return false;
    face = {.range = *range};
    const uint8_t* data = package_.data() + range->offset;
    if (FT_New_Memory_Face(library_, data, range->size, 0, &face.handle) != FT_Err_Ok) return false;
  }
  return true;
}

FontFaces::Face& FontFaces::FaceForChar(char16_t character) {
  for (Face& face : faces_) {
    if (character >= face.range.first && character <= face.range.last) return face;
  }
  return faces_[0];
}

std::optional<Glyph> FontFaces::Render(char16_t character, FontSize font) {
  if (!library_ && !StartEngine()) return std::nullopt;
  Face& face = FaceForChar(character);
  if (face.size != font) {
    const bool sized = FT_Set_Pixel_Sizes(face.handle, font.width, font.height) == FT_Err_Ok;
    face.size = sized ? font : FontSize{};
  }
  const bool loaded =
      face.size == font && FT_Load_Char(face.handle, character, FT_LOAD_RENDER) == FT_Err_Ok;
  // A failed allocation can leave the engine with tables that are only half grown.
  if (exhausted_) StopEngine();
  if (!loaded || exhausted_) return std::nullopt;
  return GlyphOf(*face.handle->glyph);
}

}  // namespace parlen
