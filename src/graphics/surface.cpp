#include "graphics/surface.h"

#include <cstring>
#include <utility>

#include "graphics/pixel_runs.h"

namespace parlen {

Image::Image(Image&& other) noexcept { *this = std::move(other); }

Image& Image::operator=(Image&& other) noexcept {
  per_pixel_alpha = std::exchange(other.per_pixel_alpha, false);
  pixels_ = std::move(other.pixels_);
  size_ = std::exchange(other.size_, {});
  return *this;
}

std::optional<Image> Image::Allocate(Size size, Color fill) {
  Image image;
  if (size.empty()) return image;
  auto pixels = Buffer<Color>::AllocateUninitialized(static_cast<size_t>(size.width) * size.height);
  if (!pixels) return std::nullopt;
  image.pixels_ = std::move(*pixels);
  image.size_ = size;
  ClearSurface(image, fill);
  return image;
}

Image Image::Clone() const {
  Image copy = Allocate(size_, 0).value_or(Image());
  CopyRectToBuffer(copy, {}, *this);
  copy.per_pixel_alpha = per_pixel_alpha;
  return copy;
}

void ClearSurface(Surface surface, Color color) {
  for (int y = 0; y < surface.height(); ++y) {
    TransformRun(surface.Row(y), [all = Splat(color)](Quad) { return all; });
  }
}

void CopyRectToBuffer(Surface buffer, Point at, ConstSurface image) {
  const Overlap overlap(buffer, at, image);
  for (int y = 0; y < overlap.image.height(); ++y) {
    const auto row = overlap.image.Row(y);
    std::memmove(overlap.buffer.Row(y).data(), row.data(), row.size_bytes());
  }
}

void CopyRectFromBuffer(ConstSurface buffer, Point at, Surface image) {
  CopyRectToBuffer(image, Point{} - at, buffer);
}

}  // namespace parlen
