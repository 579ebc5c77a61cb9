#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "graphics/effects.h"
#include "graphics/pixel_runs.h"

namespace parlen {
namespace {

// With this side the sum of a channel over a box still fits 16 bits.
constexpr int kLargestBoxSide = 16;

// The four channels of a pixel, summed over some rows.
struct ChannelSums {
  uint16_t channel[4];
};

inline Quad LoadSums(const ChannelSums& sums) {
  return _mm_loadl_epi64(reinterpret_cast<const Quad*>(&sums));
}

// How many of the `side` places of a box at `position` lie in 0 ... extent - 1.
int CountInside(int position, int side, int extent) {
  const int first = position - side / 2;
  return std::min(first + side, extent) - std::max(first, 0);
}

// Divides the sums of one pixel. Adding a half keeps rounding errors from crossing an integer.
inline Quad Mean(Quad sums, __m128 reciprocal) {
  const __m128 exact = _mm_cvtepi32_ps(_mm_unpacklo_epi16(sums, _mm_setzero_si128()));
  return _mm_cvttps_epi32((exact + _mm_set1_ps(0.5f)) * reciprocal);
}

// Blurs in place, top to bottom. It keeps each column's sum over the rows of the box, and a copy of
// just those rows, so that they can leave the sums again after they have been overwritten.
class BoxBlurrer {
 public:
  BoxBlurrer(Surface image, Size box, Image kept_rows, Buffer<ChannelSums> sums)
      : image_(image), box_(box), kept_rows_(std::move(kept_rows)), sums_(std::move(sums)) {}

  // The sums have a margin of zeros, so that no box needs a test for the edge.
  static size_t SumCount(Surface image, Size box) { return image.width() + box.width; }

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
      _mm_storel_epi64(
          reinterpret_cast<Quad*>(&sums[x]),
          Exchange(LoadSums(sums[x]), WidenFirstPair(Splat(in)), WidenFirstPair(Splat(out))));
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

    Quad window = _mm_setzero_si128();
    for (int x = 0; x < side; ++x) window = _mm_add_epi16(window, LoadSums(sums[x]));
    const auto next_mean = [&](int x, __m128 reciprocal) {
      const Quad mean = Mean(window, reciprocal);
      window = Exchange(window, LoadSums(sums[x + side]), LoadSums(sums[x]));
      return mean;
    };
    const auto write_one = [&](int x) {
      const Quad mean = next_mean(x, _mm_set1_ps(1.0f / (rows * CountInside(x, side, width))));
      Paint(row[x], _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(mean, mean), mean)));
    };

    int x = 0;
    for (; x < std::min(side, width); ++x) write_one(x);
    const __m128 whole_box = _mm_set1_ps(1.0f / (rows * side));
    for (; x + side + int{kQuadPixels} <= width; x += kQuadPixels) {
      const Quad means[] = {next_mean(x, whole_box), next_mean(x + 1, whole_box),
                            next_mean(x + 2, whole_box), next_mean(x + 3, whole_box)};
      const Quad colors = _mm_packus_epi16(_mm_packs_epi32(means[0], means[1]),
                                           _mm_packs_epi32(means[2], means[3]));
      StoreQuad(&row[x], Painted(LoadQuad(&row[x]), colors));
    }
    for (; x < width; ++x) write_one(x);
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
  return Rgb(red / count, green / count, blue / count);
}

}  // namespace

EFI_STATUS BoxBlur(Surface image, Size box) {
  if (box.empty() || std::max(box.width, box.height) > kLargestBoxSide) {
    return EFI_INVALID_PARAMETER;
  }
  if (image.empty()) return EFI_SUCCESS;
  auto kept_rows = Image::Allocate({image.width(), box.height}, 0);
  auto sums = Buffer<ChannelSums>::Allocate(BoxBlurrer::SumCount(image, box));
  if (!kept_rows || !sums) return EFI_OUT_OF_RESOURCES;
  BoxBlurrer(image, box, std::move(*kept_rows), std::move(*sums)).Run();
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
