// Rectangles of pixels: `Surface` is the view through which everything draws, and clips; `Image`
// owns its pixels and converts to a surface.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <type_traits>

#include "graphics/color.h"
#include "graphics/geometry.h"
#include "platform/buffer.h"

namespace parlen {

template <typename Pixel>
class BasicSurface {
 public:
  constexpr BasicSurface() = default;
  // `pitch` is the distance between rows, in pixels.
  constexpr BasicSurface(Pixel* pixels, Size size, int pitch)
      : pixels_(pixels), size_(size.empty() ? Size{} : size), pitch_(pitch) {}
  constexpr BasicSurface(Pixel* pixels, Size size) : BasicSurface(pixels, size, size.width) {}

  constexpr operator BasicSurface<const Color>() const
    requires(!std::is_const_v<Pixel>)
  {
    return {pixels_, size_, pitch_};
  }

  constexpr int width() const { return size_.width; }
  constexpr int height() const { return size_.height; }
  constexpr int pitch() const { return pitch_; }
  constexpr Size size() const { return size_; }
  constexpr Rect bounds() const { return Rect::At({}, size_); }
  constexpr bool empty() const { return size_.empty(); }
  constexpr Pixel* pixels() const { return pixels_; }

  // `y` must be a row of the surface.
  constexpr std::span<Pixel> Row(int y) const {
    return {pixels_ + static_cast<ptrdiff_t>(y) * pitch_, static_cast<size_t>(size_.width)};
  }

  // The pixel at `point`, or null outside the surface.
  constexpr Pixel* Find(Point point) const {
    return IsPointInRect(bounds(), point) ? &Row(point.y)[point.x] : nullptr;
  }

  // The part of `area` that lies inside the surface.
  constexpr BasicSurface Crop(Rect area) const {
    area = area.Intersect(bounds());
    return {Find(area.origin()), area.size(), pitch_};
  }

 private:
  Pixel* pixels_ = nullptr;
  Size size_;
  int pitch_ = 0;
};

using Surface = BasicSurface<Color>;
using ConstSurface = BasicSurface<const Color>;

// Packed rows of pixels. A default or moved-from image is 0 x 0; drawing it, or into it, is safe.
class Image {
 public:
  Image() = default;
  Image(Image&& other) noexcept;
  Image& operator=(Image&& other) noexcept;

  // Every pixel is `fill`. Nothing when memory is short; an empty size gives an empty image.
  static std::optional<Image> Allocate(Size size, Color fill);
  // With `per_pixel_alpha`. Empty when memory is short.
  Image Clone() const;

  int width() const { return size_.width; }
  int height() const { return size_.height; }
  Size size() const { return size_; }
  Rect bounds() const { return Rect::At({}, size_); }
  bool empty() const { return size_.empty(); }

  Surface surface() { return {pixels_.data(), size_}; }
  ConstSurface surface() const { return {pixels_.data(), size_}; }
  operator Surface() & { return surface(); }
  operator ConstSurface() const { return surface(); }

  // The top byte of each pixel is its alpha, and the key colour means nothing special.
  bool per_pixel_alpha = false;

 private:
  Buffer<Color> pixels_;
  Size size_;
};

// A new image that is transparent (the key colour) all over.
inline std::optional<Image> AllocImageBuffer(Size size) { return Image::Allocate(size, kKeyColor); }

// Sets all four bytes of every pixel.
void ClearSurface(Surface surface, Color color = kKeyColor);

// Copies all four bytes of `image`'s pixels to, or from, the rectangle of `buffer` at `at`.
void CopyRectToBuffer(Surface buffer, Point at, ConstSurface image);
void CopyRectFromBuffer(ConstSurface buffer, Point at, Surface image);

// Where an image placed at some point of a buffer meets that buffer: two views of the same size.
template <typename BufferPixel, typename ImagePixel>
struct Overlap {
  constexpr Overlap(BasicSurface<BufferPixel> whole_buffer, Point at,
                    BasicSurface<ImagePixel> whole_image)
      : buffer(whole_buffer.Crop(Rect::At(at, whole_image.size()))),
        image(whole_image.Crop(whole_buffer.bounds().Moved(Point{} - at))) {}

  BasicSurface<BufferPixel> buffer;
  BasicSurface<ImagePixel> image;
};

}  // namespace parlen
