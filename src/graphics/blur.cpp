#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "graphics/effects.h"
#include "graphics/pixel_runs.h"

namespace parlen {
namespace {

// Keeps a box within the pixel count for which Divisor is exact.
constexpr int kLargestBoxSide = 11;

// The four channels of a pixel, summed over some rows.
struct ChannelSums {
  uint16_t channel[4];
};

// How many of the `side` places of a box at `position` lie in 0 ... extent - 1.
int CountInside(int position, int side, int extent) {
  const int first = position - side / 2;
  return std::min(first + side, extent) - std::max(first, 0);
}

// Divides sums of up to 128 bytes by their count, with a multiplication that rounds down exactly.
class Divisor {
 public:
  explicit Divisor(unsigned count) {
    if (count == 0) count = 1;
    const int shift = std::bit_width(count >> 1);
    shift_ = _mm_cvtsi32_si128(shift);
    factor_ = _mm_set1_epi16(static_cast<short>(((0x10000 << shift) - 1) / count));
  }

  Quad Mean(Quad sums) const {
    return _mm_srl_epi16(_mm_mulhi_epu16(_mm_add_epi16(sums, _mm_set1_epi16(1)), factor_), shift_);
  }

 private:
  Quad shift_;
  Quad factor_;
};

// Blurs in place, top to bottom. It keeps each column's sum over the rows of the box, and a copy of
// just those rows, so that they can leave the sums again after they have been overwritten.
class BoxBlurrer {
 public:
  BoxBlurrer(Surface image, Size box, Image kept_rows, Buffer<ChannelSums> sums)
      : image_(image), box_(box), kept_rows_(std::move(kept_rows)), sums_(std::move(sums)) {}

  // The sums have a margin of zeros, so that no box needs a test for the edge.
  static size_t SumCount(Surface image, Size box) {
    return image.width() + box.width + kQuadPixels;
  }

  void Run() {
    const int rows_ahead = box_.height - box_.height / 2 - 1;
    for (int y = -rows_ahead; y < image_.height(); ++y) {
      SlideDownTo(y + rows_ahead);
      if (y >= 0) WriteRow(y);
    }
  }

 private:
  // Row `y` enters the sums, in place of the row that is a box's height above it.
  void SlideDownTo(int y) {
    const std::span<Color> kept = kept_rows_.surface().Row(y % box_.height);
    const Color* entering = y < image_.height() ? image_.Row(y).data() : nullptr;
    ChannelSums* sums = sums_.data() + box_.width / 2;
    size_t x = 0;
    for (; x + kQuadPixels <= kept.size(); x += kQuadPixels) {
      const Quad in = entering ? LoadQuad(&entering[x]) : _mm_setzero_si128();
      const Quad out = LoadQuad(&kept[x]);
      StoreQuad(&kept[x], in);
      StoreQuad(&sums[x], Exchange(LoadQuad(&sums[x]), WidenFirstPair(in), WidenFirstPair(out)));
      StoreQuad(&sums[x + 2],
                Exchange(LoadQuad(&sums[x + 2]), WidenSecondPair(in), WidenSecondPair(out)));
    }
    for (; x < kept.size(); ++x) {
      const Color in = entering ? entering[x] : 0;
      const Color out = std::exchange(kept[x], in);
      StoreQuad(&sums[x], Exchange(LoadQuad(&sums[x]), WidenFirstPair(_mm_cvtsi32_si128(in)),
                                   WidenFirstPair(_mm_cvtsi32_si128(out))));
    }
  }

  static Quad Exchange(Quad sums, Quad in, Quad out) {
    return _mm_sub_epi16(_mm_add_epi16(sums, in), out);
  }

  void WriteRow(int y) {
    const std::span<Color> row = image_.Row(y);
    const int width = image_.width();
    const int side = box_.width;
    const int rows = CountInside(y, box_.height, image_.height());
    const ChannelSums* sums = sums_.data();

    // The sums of the boxes of the pixels x and x + 1.
    Quad boxes = _mm_setzero_si128();
    for (int i = 0; i < side; ++i) boxes = _mm_add_epi16(boxes, LoadQuad(&sums[i]));
    int x = 0;
    const auto advance = [&] {
      boxes = Exchange(boxes, LoadQuad(&sums[x + side]), LoadQuad(&sums[x]));
      ++x;
    };
    const auto write_up_to = [&](int end) {
      while (x < end) {
        const Quad mean = Divisor(rows * CountInside(x, side, width)).Mean(boxes);
        Paint(row[x], _mm_cvtsi128_si32(_mm_packus_epi16(mean, mean)));
        advance();
      }
    };
    const auto next_two_means = [&, whole_box = Divisor(rows * side)] {
      const Quad means = whole_box.Mean(boxes);
      advance();
      advance();
      return means;
    };

    write_up_to(std::min(side, width));
    while (x + side + int{kQuadPixels} <= width) {
      Color* const pixels = &row[x];
      const Quad first_pair = next_two_means();
      StoreQuad(pixels, Painted(LoadQuad(pixels), _mm_packus_epi16(first_pair, next_two_means())));
    }
    write_up_to(width);
  }

  Surface image_;
  Size box_;
  Image kept_rows_;
  Buffer<ChannelSums> sums_;
};

bool IsTransparent(Color pixel) { return AlphaOf(pixel) == 0 || !ColorDiffers(pixel, kKeyColor); }

Color SoftenedPixel(ConstSurface image, Point at) {
  constexpr int kTransparentDivisor = 5;
  const ConstSurface around = image.Crop({at.x - 1, at.y - 1, 3, 3});
  int red = 0, green = 0, blue = 0;
  for (int y = 0; y < around.height(); ++y) {
    for (const Color pixel : around.Row(y)) {
      const int divisor = IsTransparent(pixel) ? kTransparentDivisor : 1;
      red += RedOf(pixel) / divisor;
      green += GreenOf(pixel) / divisor;
      blue += BlueOf(pixel) / divisor;
    }
  }
  const int count = around.width() * around.height();
  if (count == 0) return kKeyColor;
  return Rgb(red / count, green / count, blue / count);
}

// Pieces of the picture that are compared as one when a blur is brought up to date.
constexpr int kTileWidth = 64;
constexpr int kTileHeight = 16;

bool IsValidBox(Size box) {
  return !box.empty() && std::max(box.width, box.height) <= kLargestBoxSide;
}

bool TileDiffers(ConstSurface after, ConstSurface before, Rect tile) {
  for (int y = tile.y; y < tile.bottom(); ++y) {
    if (std::memcmp(&after.Row(y)[tile.x], &before.Row(y)[tile.x], tile.width * sizeof(Color))) {
      return true;
    }
  }
  return false;
}

// How far the box of a pixel reaches back (left or up) and on, along one axis.
struct Reach {
  explicit Reach(int side) : back(side / 2), on(side - 1 - side / 2) {}
  int back;
  int on;
};

Rect Grown(Rect area, int left, int up, int right, int down) {
  return {area.x - left, area.y - up, area.width + left + right, area.height + up + down};
}

// Blurs `after` again into `blurred` wherever a box holds a pixel of `changed`.
EFI_STATUS BlurAround(Surface blurred, ConstSurface after, Rect changed, Size box,
                      const std::function<void(Surface, Point)>& prepare) {
  const Reach x(box.width), y(box.height);
  // The pixels whose boxes hold a changed one, and all that their boxes hold.
  const Rect output = Grown(changed, x.on, y.on, x.back, y.back).Intersect(after.bounds());
  const Rect input = Grown(output, x.back, y.back, x.on, y.on).Intersect(after.bounds());
  auto pixels = Image::Allocate(input.size(), 0);
  if (!pixels) return EFI_OUT_OF_RESOURCES;
  CopyRectFromBuffer(after, input.origin(), *pixels);
  if (prepare) prepare(*pixels, input.origin());
  if (const EFI_STATUS status = BoxBlur(*pixels, box); status != EFI_SUCCESS) return status;
  CopyRectToBuffer(blurred, output.origin(),
                   pixels->surface().Crop(output.Moved(Point{} - input.origin())));
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS BoxBlur(Surface image, Size box) {
  if (!IsValidBox(box)) return EFI_INVALID_PARAMETER;
  if (image.empty()) return EFI_SUCCESS;
  auto kept_rows = Image::Allocate({image.width(), box.height}, 0);
  auto sums = Buffer<ChannelSums>::Allocate(BoxBlurrer::SumCount(image, box));
  if (!kept_rows || !sums) return EFI_OUT_OF_RESOURCES;
  BoxBlurrer(image, box, std::move(*kept_rows), std::move(*sums)).Run();
  return EFI_SUCCESS;
}

EFI_STATUS BlurWhereChanged(Surface blurred, ConstSurface after, ConstSurface before, Size box,
                            const std::function<void(Surface, Point)>& prepare) {
  if (!IsValidBox(box) || after.size() != before.size() || after.size() != blurred.size()) {
    return EFI_INVALID_PARAMETER;
  }
  const int width = after.width();
  for (int top = 0; top < after.height(); top += kTileHeight) {
    const int rows = std::min(kTileHeight, after.height() - top);
    const auto differs = [&](int x) {
      return TileDiffers(after, before, {x, top, std::min(kTileWidth, width - x), rows});
    };
    for (int x = 0; x < width; x += kTileWidth) {
      if (!differs(x)) continue;
      int end = x + kTileWidth;
      while (end < width && differs(end)) end += kTileWidth;
      const Rect changed{x, top, std::min(end, width) - x, rows};
      if (const EFI_STATUS status = BlurAround(blurred, after, changed, box, prepare);
          status != EFI_SUCCESS) {
        return status;
      }
      x = end;  // The tile there is the same, or past the end.
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS BlurScreenArea(Surface buffer, Rect area) { return BoxBlur(buffer.Crop(area), {3, 3}); }

EFI_STATUS SoftenImageEdges(Surface image) {
  auto original = Image::Allocate(image.size(), 0);
  if (!original) return EFI_OUT_OF_RESOURCES;
  CopyRectToBuffer(*original, {}, image);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      Color& pixel = image.Row(y)[x];
      if (!IsTransparent(pixel)) Paint(pixel, SoftenedPixel(*original, {x, y}));
    }
  }
  return EFI_SUCCESS;
}

}  // namespace parlen
