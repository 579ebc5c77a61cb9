// Undoes the row filters of the PNG standard.
#pragma once

#include <cstddef>
#include <cstdint>

namespace parlen {

// Each of the three rows needs this many spare bytes behind it.
inline constexpr size_t kPngRowSlack = 16;

struct PngRows {
  const uint8_t* filtered;
  const uint8_t* above;
  uint8_t* out;
  size_t size;
  size_t pixel_size;  // In bytes, 1 to 8.
};

// False for a filter that does not exist.
bool UnfilterPngRow(uint8_t filter, const PngRows& rows);

}  // namespace parlen
