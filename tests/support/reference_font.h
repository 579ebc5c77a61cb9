// The faces of the built font package, opened with FreeType directly, to compare with.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <cstdlib>

#include "graphics/text/font_faces.h"
#include "host/volume.h"
#include "resources/file_guids.h"

namespace parlen {

inline ByteView BuiltFontPackage() {
  return *host::Volume::Built().Find(files::kFontPackage)->FindSection(EFI_SECTION_RAW);
}

inline ByteView BuiltFace(size_t index) {
  const ByteView package = BuiltFontPackage();
  // Entries follow the package header back to back, so entry 2 starts two entry sizes after it.
  // The offset it holds counts from the start of the package. The index must name an existing
  // entry.
  const auto entry =
      *Load<FontRangeEntry>(package, sizeof(FontPackageHeader) + index * sizeof(FontRangeEntry));
  return package.subspan(entry.offset, entry.size);
}

class ReferenceFont {
 public:
  ReferenceFont(ByteView face, FontSize size) {
    FT_New_Library(&memory_, &library_);
    // FT_New_Library, unlike FT_Init_FreeType, starts without modules, so no font could be opened
    // before this call.
    FT_Add_Default_Modules(library_);
    // FreeType reads these bytes in place, so they must outlive the object.
    FT_New_Memory_Face(library_, face.data(), face.size(), 0, &face_);
    FT_Set_Pixel_Sizes(face_, size.width, size.height);
  }
  ReferenceFont(const ReferenceFont&) = delete;
  ~ReferenceFont() { FT_Done_Library(library_); }

  // The face has one glyph slot: the next Load or Width overwrites what the returned reference
  // shows.
  const FT_GlyphSlotRec& Load(char16_t character, int flags = FT_LOAD_RENDER) {
    FT_Load_Char(face_, character, flags);
    return *face_->glyph;
  }

  int Width(std::u16string_view text) {
    int width = 0;
    // Advances come in 64ths of a pixel: 448 >> 6 is 7.
    for (const char16_t character : text) width += Load(character, FT_LOAD_DEFAULT).advance.x >> 6;
    return width;
  }

 private:
  FT_MemoryRec_ memory_{
      nullptr, [](FT_Memory, long size) { return std::malloc(size); },
      [](FT_Memory, void* block) { std::free(block); },
      [](FT_Memory, long, long size, void* block) { return std::realloc(block, size); }};
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

}  // namespace parlen
