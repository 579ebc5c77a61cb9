/*
 * Turns JPEG coefficients into samples and samples into pixels, eight 16-bit lanes at a time with
 * SSE2. InverseTransform works in place: it transforms one direction, transposes, and transforms
 * the other. ConvertUnit takes the finished blocks, has TintOf work out the colour offsets of a
 * chrominance row once, and has PutRow add them to one luminance row, or to four when subsampled.
 * Products are summed in 32 bits and saturated on the way back to 16.
 */
#include "graphics/images/jpeg_pixels.h"

#include <emmintrin.h>

namespace parlen {
namespace {

// Eight 16-bit values.
using Row = __m128i;

constexpr int kFractionBits = 14;
// Carried from the first pass of the transform to the second.
constexpr int kGuardBits = 3;

Row* RowsOf(JpegBlock& block) { return reinterpret_cast<Row*>(block.values.data()); }
const Row* RowsOf(const JpegBlock& block) {
  return reinterpret_cast<const Row*>(block.values.data());
}

// Eight 32-bit values.
struct Sums {
  Sums operator+(Sums other) const {
    return {_mm_add_epi32(low, other.low), _mm_add_epi32(high, other.high)};
  }
  Sums operator-(Sums other) const {
    return {_mm_sub_epi32(low, other.low), _mm_sub_epi32(high, other.high)};
  }
  Sums operator>>(int bits) const {
    return {_mm_srai_epi32(low, bits), _mm_srai_epi32(high, bits)};
  }
  // Saturates instead of wrapping, and joins the lanes again in the order that RowPair split them.
  Row Narrowed() const { return _mm_packs_epi32(low, high); }

  __m128i low;
  __m128i high;
};

// Two rows, ready to be weighed and added lane by lane.
class RowPair {
 public:
  RowPair(Row first, Row second)
      : low_(_mm_unpacklo_epi16(first, second)), high_(_mm_unpackhi_epi16(first, second)) {}

  Sums Weighed(int16_t first, int16_t second) const {
    const Row weights = _mm_setr_epi16(first, second, first, second, first, second, first, second);
    return {_mm_madd_epi16(low_, weights), _mm_madd_epi16(high_, weights)};
  }

 private:
  __m128i low_;
  __m128i high_;
};

// Transforms down the columns, all eight at once.
[[gnu::always_inline]] inline void TransformColumns(Row* rows, int shift) {
  // Half of cos(n pi / 16).
  constexpr int16_t k1 = 8035, k2 = 7568, k3 = 6811, k4 = 5793, k5 = 4551, k6 = 3135, k7 = 1598;
  const RowPair rows04(rows[0], rows[4]);
  const RowPair rows26(rows[2], rows[6]);
  const RowPair rows13(rows[1], rows[3]);
  const RowPair rows57(rows[5], rows[7]);
  // Half of the divisor, so that the shift rounds to nearest. It goes into the even part alone,
  // because that part enters both the sum and the difference in put.
  const Sums half = {_mm_set1_epi32(1 << (shift - 1)), _mm_set1_epi32(1 << (shift - 1))};
  const Sums outer = rows04.Weighed(k4, k4) + half;
  const Sums inner = rows04.Weighed(k4, -k4) + half;
  const Sums outer_turn = rows26.Weighed(k2, k6);
  const Sums inner_turn = rows26.Weighed(k6, -k2);
  // Rows can be overwritten here because the pairs above already hold copies of all eight. The
  // absolute weights behind one output total 43284, so even inputs of -32768 keep the sums within
  // 32 bits.
  const auto put = [=](int row, Sums even, Sums odd) {
    rows[row] = ((even + odd) >> shift).Narrowed();
    rows[kJpegBlockSide - 1 - row] = ((even - odd) >> shift).Narrowed();
  };
  put(0, outer + outer_turn, rows13.Weighed(k1, k3) + rows57.Weighed(k5, k7));
  put(1, inner + inner_turn, rows13.Weighed(k3, -k7) + rows57.Weighed(-k1, -k5));
  put(2, inner - inner_turn, rows13.Weighed(k5, -k1) + rows57.Weighed(k7, k3));
  put(3, outer - outer_turn, rows13.Weighed(k7, -k5) + rows57.Weighed(k3, -k1));
}

// Three perfect shuffles make a transposition.
void Transpose(Row* rows) {
  constexpr int kHalf = kJpegBlockSide / 2;
#pragma GCC unroll 3
  // Each round rotates the six-bit index row * 8 + lane left by one bit, so three rounds swap row
  // and lane: the value at row 1, lane 0 goes from 8 to 16, 32 and then 1, which is row 0, lane 1.
  for (int round = 0; round < 3; ++round) {
    const Row before[] = {rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7]};
#pragma GCC unroll 4
    for (int i = 0; i < kHalf; ++i) {
      rows[2 * i] = _mm_unpacklo_epi16(before[i], before[i + kHalf]);
      rows[2 * i + 1] = _mm_unpackhi_epi16(before[i], before[i + kHalf]);
    }
  }
}

// What the chrominance adds to the luminance, with the luminance's own offset of 128.
struct Tint {
  Row red;
  Row green;
  Row blue;
};

Tint TintOf(Row blue, Row red) {
  const RowPair chroma(blue, red);
  const auto offset = [](Sums sums) {
    return _mm_adds_epi16((sums >> kFractionBits).Narrowed(), _mm_set1_epi16(128));
  };
  return {offset(chroma.Weighed(0, 23400)), offset(chroma.Weighed(-5638, -11700)),
          offset(chroma.Weighed(28190, 0) + (chroma.Weighed(5638, 0) >> 3))};
}

Tint Stretched(const Tint& tint, bool right_half) {
  const auto twice = [right_half](Row row) {
    return right_half ? _mm_unpackhi_epi16(row, row) : _mm_unpacklo_epi16(row, row);
  };
  return {twice(tint.red), twice(tint.green), twice(tint.blue)};
}

[[gnu::always_inline]] inline void PutRow(Row luminance, const Tint& tint, Color* out) {
  // Packing clamps to 0 to 255 and leaves blue in the low eight bytes and red in the high eight.
  // The interleaving below then yields the bytes blue, green, red and zero for each pixel.
  const __m128i blue_red =
      _mm_packus_epi16(_mm_adds_epi16(luminance, tint.blue), _mm_adds_epi16(luminance, tint.red));
  const __m128i green =
      _mm_packus_epi16(_mm_adds_epi16(luminance, tint.green), _mm_setzero_si128());
  const __m128i low = _mm_unpacklo_epi8(blue_red, green);
  const __m128i high = _mm_unpackhi_epi8(blue_red, green);
  auto* pixels = reinterpret_cast<__m128i*>(out);
  _mm_storeu_si128(pixels, _mm_unpacklo_epi16(low, high));
  _mm_storeu_si128(pixels + 1, _mm_unpackhi_epi16(low, high));
}

}  // namespace

void InverseTransform(JpegBlock& block, bool flat) {
  Row* rows = RowsOf(block);
  if (flat) {
    // Each pass would scale a lone first coefficient by 5793 / 16384, about 0.354, and both
    // together divide it by 8. Adding 4 rounds: 20 gives 24 >> 3 = 3, the same as the two passes.
    const Row level = _mm_set1_epi16(static_cast<int16_t>((block.values[0] + 4) >> 3));
    for (int y = 0; y < kJpegBlockSide; ++y) rows[y] = level;
    return;
  }
  // Shifting by 11 instead of 14 keeps three more bits of precision between the passes; the second
  // pass shifts by 17 to drop them again.
  TransformColumns(rows, kFractionBits - kGuardBits);
  Transpose(rows);
  TransformColumns(rows, kFractionBits + kGuardBits);
}

void ConvertUnit(const JpegBlock* luminance, bool subsampled, const JpegBlock& blue,
                 const JpegBlock& red, Color* out, int pitch) {
  for (int y = 0; y < kJpegBlockSide; ++y) {
    const Tint tint = TintOf(RowsOf(blue)[y], RowsOf(red)[y]);
    if (!subsampled) {
      PutRow(RowsOf(*luminance)[y], tint, out + y * pitch);
      continue;
    }
    // The luminance blocks stand left to right, then top to bottom. For y = 5 the pair is blocks 2
    // and 3, and pixel rows 10 and 11 come from their rows 2 and 3.
    const JpegBlock* pair = luminance + y / (kJpegBlockSide / 2) * 2;
    const Tint left = Stretched(tint, false);
    const Tint right = Stretched(tint, true);
    for (const int row : {2 * y, 2 * y + 1}) {
      PutRow(RowsOf(pair[0])[row % kJpegBlockSide], left, out + row * pitch);
      PutRow(RowsOf(pair[1])[row % kJpegBlockSide], right, out + row * pitch + kJpegBlockSide);
    }
  }
}

}  // namespace parlen
