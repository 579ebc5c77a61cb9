// From JPEG coefficients to pixels: the inverse cosine transform and the colour conversion.
#pragma once

#include <array>

#include "graphics/color.h"

namespace parlen {

inline constexpr int kJpegBlockSide = 8;

// Coefficients stand column by column; samples row by row, centred on 0.
struct alignas(16) JpegBlock {
  std::array<int16_t, kJpegBlockSide * kJpegBlockSide> values;
};

// Turns coefficients into samples. A flat block has nothing but its first coefficient.
void InverseTransform(JpegBlock& block, bool flat);

// Writes a square of 8 pixels a side from one luminance block, or of 16 from four.
void ConvertUnit(const JpegBlock* luminance, bool subsampled, const JpegBlock& blue,
                 const JpegBlock& red, Color* out, int pitch);

}  // namespace parlen
