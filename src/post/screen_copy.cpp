#include "post/screen_copy.h"

#include "graphics/pointer.h"
#include "platform/display.h"
#include "post/post_images.h"

namespace parlen {
namespace {

struct [[gnu::packed]] BmpHeaders {
  char signature[2] = {'B', 'M'};
  uint32_t file_size = 0;
  uint32_t reserved = 0;
  uint32_t pixel_offset = 54;
  uint32_t info_size = 40;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t planes = 1;
  uint16_t bits_per_pixel = 24;
  uint32_t compression = 0;
  uint32_t image_size = 0;
  uint32_t resolutions_and_colour_counts[4] = {};
};
static_assert(sizeof(BmpHeaders) == 54);

}  // namespace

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
  const uint32_t row_size = (area.width * 3 + 3) / 4 * 4;
  BmpHeaders headers = {
      .width = area.width, .height = area.height, .image_size = row_size * area.height};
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
