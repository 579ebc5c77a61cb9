/*
 * Rebuilds one PNG row from its filtered bytes and the finished row above it. UnfilterPngRow picks
 * the method: rows that depend on the left neighbour go pixel by pixel through AddPrediction,
 * while the others are handled in bulk. Loads and stores have a fixed width and may run past the
 * row's size, so all three rows need their slack.
 */
#include "graphics/images/png_filter.h"

#include <emmintrin.h>

#include <cstring>

namespace parlen {
namespace {

enum Filter : uint8_t { kNone, kSub, kUp, kAverage, kPaeth };

// The samples of a pixel, one to a 16-bit lane. The lanes behind them hold nothing of meaning.
using Samples = __m128i;

Samples LoadSamples(const uint8_t* bytes) {
  return _mm_unpacklo_epi8(_mm_loadu_si64(bytes), _mm_setzero_si128());
}

Samples Magnitude(Samples x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); }

Samples Choose(Samples mask, Samples yes, Samples no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// Picks the neighbour nearest to left + up - corner; on a tie left goes before up, and up before
// corner. With left 10, up 20 and corner 12 the target is 18 and the distances are 8, 2 and 6, so
// up wins.
Samples Paeth(Samples left, Samples up, Samples corner) {
  const Samples across = _mm_sub_epi16(up, corner);
  const Samples down = _mm_sub_epi16(left, corner);
  const Samples to_left = Magnitude(across);
  const Samples to_up = Magnitude(down);
  const Samples to_corner = Magnitude(_mm_add_epi16(across, down));
  return Choose(_mm_cmpgt_epi16(to_left, _mm_min_epi16(to_up, to_corner)),
                Choose(_mm_cmpgt_epi16(to_up, to_corner), corner, up), left);
}

void AddPrediction(PngRows rows, auto predict) {
  Samples left = _mm_setzero_si128();
  Samples corner = left;
  for (size_t at = 0; at < rows.size; at += rows.pixel_size) {
    const Samples up = LoadSamples(rows.above + at);
    // Adding bytewise wraps as the standard asks.
    left = _mm_add_epi8(LoadSamples(rows.filtered + at), predict(left, up, corner));
    // The sample above this pixel is the upper left corner of the next one.
    corner = up;
    // Stores eight bytes whatever the pixel size. The next step overwrites the surplus, and the
    // last one spills into the slack.
    _mm_storeu_si64(rows.out + at, _mm_packus_epi16(left, left));
  }
}

void AddRowAbove(PngRows rows) {
  // No byte depends on its left neighbour, so 16 go at once; the last block may pass the row's end
  // by up to 15 bytes.
  for (size_t at = 0; at < rows.size; at += sizeof(__m128i)) {
    const auto load = [at](const uint8_t* row) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at));
    };
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rows.out + at),
                     _mm_add_epi8(load(rows.filtered), load(rows.above)));
  }
}

}  // namespace

bool UnfilterPngRow(uint8_t filter, const PngRows& rows) {
  switch (filter) {
    case kNone:
      // The copy is needed because the next row reads this one as the row above.
      std::memcpy(rows.out, rows.filtered, rows.size);
      return true;
    case kSub:
      AddPrediction(rows, [](Samples left, Samples, Samples) { return left; });
      return true;
    case kUp:
      AddRowAbove(rows);
      return true;
    case kAverage:
      AddPrediction(rows, [](Samples left, Samples up, Samples) {
        // The sum can reach 510, which a 16-bit lane holds: 255 and 254 give 509 >> 1 = 254.
        return _mm_srli_epi16(_mm_add_epi16(left, up), 1);
      });
      return true;
    case kPaeth:
      AddPrediction(rows, [](auto... neighbours) { return Paeth(neighbours...); });
      return true;
    default:
      return false;
  }
}

}  // namespace parlen
