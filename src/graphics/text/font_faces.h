// The font package, opened with FreeType: one face for each range of characters.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/geometry.h"
#include "platform/buffer.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct FT_MemoryRec_;

namespace parlen {

// The package is this header, a range entry for each face, and the faces' TrueType data.
struct [[gnu::packed]] FontPackageHeader {
  uint8_t reserved[6];
  uint16_t face_count;
};
static_assert(sizeof(FontPackageHeader) == 8);

struct [[gnu::packed]] FontRangeEntry {
  uint32_t offset;  // From the start of the package.
  uint32_t size;
  char16_t first;
  char16_t last;
};
static_assert(sizeof(FontRangeEntry) == 12);

struct Glyph {
  int advance = 0;
  Rect ink = {};                  // Relative to the pen, which is on the baseline.
  Buffer<uint8_t> coverage = {};  // Packed rows of the ink's size.
};

class FontFaces {
 public:
  // Null unless the package has faces and all of them open.
  static std::unique_ptr<FontFaces> Open(ByteView package);

  FontFaces(const FontFaces&) = delete;
  FontFaces& operator=(const FontFaces&) = delete;
  ~FontFaces();

  // Nothing when the engine fails, which may be for want of memory.
  std::optional<Glyph> Render(char16_t character, FontSize font);

 private:
  struct Face {
    FontRangeEntry range;
    FT_FaceRec_* handle;
    FontSize size;  // As last set, which is costly: it runs the font's hinting program.
  };

  FontFaces();
  bool StartEngine();
  void StopEngine();
  bool OpenFaces();
  Face& FaceForChar(char16_t character);

  Buffer<uint8_t> package_;  // The faces read from it for as long as they live.
  bool exhausted_ = false;   // An allocation has failed since the engine started.
  std::unique_ptr<FT_MemoryRec_> memory_;
  FT_LibraryRec_* library_ = nullptr;
  Buffer<Face> faces_;
};

}  // namespace parlen
