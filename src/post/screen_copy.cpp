#include "post/screen_copy.h"

#include "graphics/images/bmp.h"
#include "graphics/pointer.h"
#include "platform/display.h"
#include "post/post_images.h"

namespace parlen {

Image ReadScreenArea(Rect area) {
  auto* const output = GraphicsOutput();
  auto copy = Image::Allocate(area.size(), kBlack);
  if (!output || !copy || copy->empty() ||
      Failed(output->Blt(output, copy->surface().pixels(), EfiBltVideoToBltBuffer, area.x, area.y,
                         0, 0, area.width, area.height, 0))) {
    return {};
  }
  return std::move(*copy);
}

Image SaveScreen() {
  LocateGop();
  HideMouse();
  Image copy = ReadScreenArea(Rect::At({}, DisplaySize()));
  RefreshMouse();
  return copy;
}

void RestoreScreen(const Image& copy) {
  if (copy.empty()) return;
  HideMouse();
  if (copy.size() != DisplaySize()) {
    SetGopModeNearest({static_cast<uint32_t>(copy.width()), static_cast<uint32_t>(copy.height())});
  }
  BlitWithPlacement(copy, {});
  RefreshMouse();
}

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
