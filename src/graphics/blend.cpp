#include "graphics/blend.h"

#include "graphics/pixel_runs.h"

namespace parlen {
namespace {

// Exact for every product of two bytes.
inline Quad DivideBy255(Quad channels) {
  constexpr uint16_t kReciprocal = 0x8081;  // 2^23 / 255, rounded up.
  return _mm_srli_epi16(_mm_mulhi_epu16(channels, _mm_set1_epi16(kReciprocal - 0x10000)), 7);
}

inline Quad BlendPair(Quad source, Quad under, Quad weights) {
  const Quad rest = weights ^ _mm_set1_epi16(kOpaque);
  return DivideBy255(_mm_add_epi16(_mm_mullo_epi16(source, weights), _mm_mullo_epi16(under, rest)));
}

// Four AlphaBlendPixel operations; `alphas` holds one number for each pixel. The top bytes are
// blended at weight 0, which keeps those of `under`.
inline Quad Blend(Quad source, Quad under, Quad alphas) {
  const Quad blue_green = alphas | _mm_slli_epi32(alphas, 16);
  return _mm_packus_epi16(BlendPair(WidenFirstPair(source), WidenFirstPair(under),
                                    _mm_unpacklo_epi32(blue_green, alphas)),
                          BlendPair(WidenSecondPair(source), WidenSecondPair(under),
                                    _mm_unpackhi_epi32(blue_green, alphas)));
}

inline Quad AlphasOf(Quad pixels) { return _mm_srli_epi32(pixels, 24); }

inline Quad IsKeyColor(Quad pixels) {
  return _mm_cmpeq_epi32(pixels & Splat(kColorMask), Splat(kKeyColor));
}

inline bool AllEqual(Quad numbers, uint32_t value) {
  return _mm_movemask_epi8(_mm_cmpeq_epi32(numbers, Splat(value))) == 0xFFFF;
}

bool IsOpaqueRun(std::span<const Color> run) {
  size_t i = 0;
  for (; i + kQuadPixels <= run.size(); i += kQuadPixels) {
    if (!AllEqual(AlphasOf(LoadQuad(&run[i])), kOpaque)) return false;
  }
  for (; i < run.size(); ++i) {
    if (AlphaOf(run[i]) != kOpaque) return false;
  }
  return true;
}

void CombineSurfaces(const Overlap<Color, const Color>& overlap, auto combine) {
  for (int y = 0; y < overlap.image.height(); ++y) {
    CombineRuns(overlap.buffer.Row(y), overlap.image.Row(y).data(), combine);
  }
}

void BlitWithPixelAlpha(const Overlap<Color, const Color>& overlap, BlendOptions options) {
  if (options.global_alpha) {
    CombineSurfaces(overlap, [fade = Splat(*options.global_alpha)](Quad source, Quad under) {
      return Blend(source, under, DivideBy255(_mm_mullo_epi16(AlphasOf(source), fade)));
    });
    return;
  }
  // Panels are mostly opaque rows, which a look at their first pixels tells from the others.
  for (int y = 0; y < overlap.image.height(); ++y) {
    const std::span<const Color> source = overlap.image.Row(y);
    if (IsOpaqueRun(source)) {
      CombineRuns(overlap.buffer.Row(y), source.data(),
                  [](Quad pixels, Quad under) { return Painted(under, pixels); });
      continue;
    }
    CombineRuns(overlap.buffer.Row(y), source.data(), [](Quad pixels, Quad under) {
      const Quad alphas = AlphasOf(pixels);
      return AllEqual(alphas, 0) ? under : Blend(pixels, under, alphas);  // Text is mostly gaps.
    });
  }
}

void BlitWithKey(const Overlap<Color, const Color>& overlap, bool key_transparent, auto draw) {
  if (!key_transparent) return CombineSurfaces(overlap, draw);
  CombineSurfaces(overlap, [draw](Quad source, Quad under) {
    return Select(IsKeyColor(source), under, draw(source, under));
  });
}

// Mixes in the first drawn pixel met on the way from `from` across the image.
void SmoothFirstDrawn(Surface buffer, Point at, ConstSurface image, Point from, Point step) {
  for (; const Color* source = image.Find(from); from = from + step) {
    if (!ColorDiffers(*source, kKeyColor)) continue;
    if (Color* pixel = buffer.Find(at + from)) Paint(*pixel, MixColorsHalf(*source, *pixel));
    return;
  }
}

void SmoothEdges(Surface buffer, Point at, ConstSurface image) {
  for (int y = 0; y < image.height(); ++y) {
    SmoothFirstDrawn(buffer, at, image, {0, y}, {1, 0});
    SmoothFirstDrawn(buffer, at, image, {image.width() - 1, y}, {-1, 0});
  }
  for (int x = 0; x < image.width(); ++x) {
    SmoothFirstDrawn(buffer, at, image, {x, 0}, {0, 1});
    SmoothFirstDrawn(buffer, at, image, {x, image.height() - 1}, {0, -1});
  }
}

}  // namespace

void BlitAlphaImage(Surface buffer, Point at, ConstSurface image, bool per_pixel_alpha,
                    BlendOptions options) {
  const Overlap overlap(buffer, at, image);
  if (per_pixel_alpha) {
    BlitWithPixelAlpha(overlap, options);
  } else if (options.global_alpha) {
    BlitWithKey(overlap, options.key_transparent,
                [fade = Splat(*options.global_alpha)](Quad source, Quad under) {
                  return Blend(source, under, fade);
                });
  } else {
    BlitWithKey(overlap, options.key_transparent,
                [](Quad source, Quad under) { return Painted(under, source); });
  }
  if (options.edge_smoothing) SmoothEdges(buffer, at, image);
}

void BlendRectToBuffer(Surface buffer, Point at, ConstSurface image) {
  BlitAlphaImage(buffer, at, image, /*per_pixel_alpha=*/true);
}

void TintRect(Surface surface, Rect rect, Color color, uint8_t alpha) {
  const Surface area = surface.Crop(rect);
  for (int y = 0; y < area.height(); ++y) {
    TransformRun(area.Row(y), [=](Quad under) { return Blend(Splat(color), under, Splat(alpha)); });
  }
}

}  // namespace parlen
