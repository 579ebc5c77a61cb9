// Works through runs of pixels four at a time, with SSE2, which every x86-64 firmware has enabled.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <span>

#include "graphics/color.h"

namespace parlen {

// Four pixels, or the eight 16-bit channels of two.
using Quad = __m128i;
inline constexpr size_t kQuadPixels = 4;

inline Quad Splat(Color color) { return _mm_set1_epi32(static_cast<int>(color)); }
inline Quad LoadQuad(const void* from) { return _mm_loadu_si128(static_cast<const Quad*>(from)); }
inline void StoreQuad(void* to, Quad quad) { _mm_storeu_si128(static_cast<Quad*>(to), quad); }

inline Quad WidenFirstPair(Quad pixels) { return _mm_unpacklo_epi8(pixels, _mm_setzero_si128()); }
inline Quad WidenSecondPair(Quad pixels) { return _mm_unpackhi_epi8(pixels, _mm_setzero_si128()); }

// The bits of `set` where `mask` has ones, and those of `clear` elsewhere.
inline Quad Select(Quad mask, Quad set, Quad clear) { return (mask & set) | (~mask & clear); }

// Four Paint operations.
inline Quad Painted(Quad pixels, Quad colors) { return Select(Splat(kColorMask), colors, pixels); }

// Replaces the pixels of `run` with `combine(source pixels, those pixels)`.
inline void CombineRuns(std::span<Color> run, const Color* source, auto combine) {
  size_t i = 0;
  for (; i + kQuadPixels <= run.size(); i += kQuadPixels) {
    StoreQuad(&run[i], combine(LoadQuad(&source[i]), LoadQuad(&run[i])));
  }
  for (; i < run.size(); ++i) run[i] = _mm_cvtsi128_si32(combine(Splat(source[i]), Splat(run[i])));
}

inline void TransformRun(std::span<Color> run, auto transform) {
  CombineRuns(run, run.data(), [&](Quad, Quad pixels) { return transform(pixels); });
}

}  // namespace parlen
