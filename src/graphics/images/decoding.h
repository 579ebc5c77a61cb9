// What the image decoders share.
#pragma once

#include <array>

#include "graphics/surface.h"
#include "platform/result.h"

namespace parlen {

template <typename T>
struct [[gnu::packed]] BigEndian {
  constexpr operator T() const {
    T value = 0;
    for (const uint8_t byte : bytes) value = value << 8 | byte;
    return value;
  }

  uint8_t bytes[sizeof(T)];
};

// Always full size, so that no index can leave it.
using Palette = std::array<Color, 256>;

// From red, green and blue bytes. Entries that are not given are zero.
Palette ReadRgbPalette(ByteView entries, int alpha = 0);

// Sample `index` of a row of 1-, 4- or 8-bit samples, the first in the highest bits.
inline uint8_t PackedSample(const uint8_t* row, size_t index, int bits) {
  const size_t first_bit = index * bits;
  return row[first_bit / 8] >> (8 - bits - first_bit % 8) & ((1 << bits) - 1);
}

// EFI_UNSUPPORTED for an empty size or a side above 32767. A few bytes can claim any size, so more
// pixels than an 8K screen has are EFI_OUT_OF_RESOURCES without asking the pool.
EFI_STATUS CheckImageSize(uint64_t width, uint64_t height);

// A black image of a size that passes that check.
Result<Image> AllocateDecodedImage(uint64_t width, uint64_t height);

// Reads bits lowest first, as deflate and GIF store them. Past the end it reads zeros and
// remembers that it did.
class LowBitsReader {
 public:
  explicit LowBitsReader(ByteView bytes) : bytes_(bytes) {}

  // Makes at least 56 bits available.
  void Refill() {
    uint64_t word = 0;
    if (next_ + sizeof word <= bytes_.size()) [[likely]] {
      std::memcpy(&word, bytes_.data() + next_, sizeof word);
    } else {
      word = LastWord(Slice(bytes_, next_));
    }
    bits_ |= word << count_;
    next_ += (63 - count_) / 8;
    count_ |= 56;
  }

  uint32_t Peek(int count) const { return bits_ & ((uint64_t{1} << count) - 1); }

  uint32_t Take(int count) {
    const uint32_t value = Peek(count);
    bits_ >>= count;
    count_ -= count;
    return value;
  }

  uint32_t Read(int count) {
    Refill();
    return Take(count);
  }

  void SkipToByte() { Take(count_ % 8); }
  bool overran() const { return next_ * 8 - count_ > bytes_.size() * 8; }

 private:
  static uint64_t LastWord(ByteView rest);

  ByteView bytes_;
  size_t next_ = 0;
  uint64_t bits_ = 0;
  unsigned count_ = 0;
};

// How far CopyMatch may write past the match.
inline constexpr size_t kMatchSlack = 16;

// Repeats `length` bytes from `distance` back; the two ranges may overlap.
inline void CopyMatch(uint8_t* out, size_t distance, size_t length) {
  const uint8_t* const end = out + length;
  const uint8_t* from = out - distance;
  // Each copy of a short period doubles it, until whole blocks can be moved.
  for (; distance < kMatchSlack; distance *= 2) {
    std::array<uint8_t, kMatchSlack> block;
    std::memcpy(block.data(), from, kMatchSlack);
    std::memcpy(out, block.data(), kMatchSlack);
    out += distance;
    if (out >= end) return;
  }
  for (; out < end; out += kMatchSlack, from += kMatchSlack) std::memcpy(out, from, kMatchSlack);
}

}  // namespace parlen
