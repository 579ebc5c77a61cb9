// The layout of an uncompressed BMP file, for reading and for writing one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bytes.h"

namespace parlen {

struct [[gnu::packed]] BmpHeader {
  static constexpr uint16_t kSignature = 'B' | 'M' << 8;
  static constexpr uint32_t kInfoSize = 40;

  uint16_t signature = kSignature;
  uint32_t file_size = 0;
  uint32_t reserved = 0;
  uint32_t pixel_offset = sizeof(BmpHeader);
  uint32_t info_size = kInfoSize;
  uint32_t width = 0;
  uint32_t height = 0;  // The rows go from the bottom up.
  uint16_t planes = 1;
  uint16_t depth = 24;
  uint32_t compression = 0;
  uint32_t image_size = 0;
  uint32_t resolutions_and_color_counts[4] = {};
};
static_assert(sizeof(BmpHeader) == 54);

inline bool IsBmp(ByteView file) { return Load<uint16_t>(file) == BmpHeader::kSignature; }

constexpr uint64_t BmpRowSize(uint64_t width, int depth) { return (width * depth + 31) / 32 * 4; }

}  // namespace parlen
