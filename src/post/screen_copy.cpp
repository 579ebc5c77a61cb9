#include "post/screen_copy.h"

#include "graphics/images/bmp.h"
#include "graphics/saved_screen.h"

namespace parlen {

std::optional<Buffer<>> CaptureScreenToBmp(Rect area) {
  const Image pixels = ReadScreenArea(area);
  if (pixels.empty()) return std::nullopt;
  BmpHeader headers;
  headers.width = area.width;
  headers.height = area.height;
  const uint32_t row_size = BmpRowSize(headers.width, headers.depth);
  headers.image_size = row_size * headers.height;
  headers.file_size = sizeof(headers) + headers.image_size;
  auto file = Buffer<>::Allocate(headers.file_size);
  if (!file) return std::nullopt;

  Store(file->bytes(), 0, headers);
  for (int row = 0; row < area.height; ++row) {
    uint8_t* out = file->data() + sizeof(headers) + size_t{row_size} * row;
    for (const Color pixel : pixels.surface().Row(area.height - 1 - row)) {
      *out++ = BlueOf(pixel);
      *out++ = GreenOf(pixel);
      *out++ = RedOf(pixel);
    }
  }
  return file;
}

}  // namespace parlen
