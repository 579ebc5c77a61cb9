/*
 * Refills a bit reader near markers, restarts it, and builds and searches Huffman tables. Read
 * turns code counts and symbols into a ten-bit lookup table, and Decode turns to FindLongCode when
 * the lookup finds an empty entry. The reader keeps its unread bits at the top of bits_ and must
 * be refilled before bits are taken.
 */
#include "graphics/images/jpeg_huffman.h"

#include <algorithm>

namespace parlen {
namespace {

constexpr uint8_t kMarkerByte = 0xFF;

}  // namespace

JpegBitReader JpegBitReader::RefilledByBytes(JpegBitReader reader) {
  ByteView& rest = reader.rest_;
  for (; reader.count_ <= 56; reader.count_ += 8) {
    const bool stuffed = rest.size() >= 2 && rest[0] == kMarkerByte && rest[1] == 0;
    if (rest.empty() || (rest[0] == kMarkerByte && !stuffed)) {
      // The marker stays in rest_, so nothing but zeros can follow the first invented ones, and
      // overran() need only compare the counts.
      reader.invented_ += 8;
      continue;
    }
    reader.bits_ |= uint64_t{rest[0]} << (56 - reader.count_);
    rest = rest.subspan(stuffed ? 2 : 1);
  }
  return reader;
}

bool JpegBitReader::Restart() {
  constexpr uint8_t kFirstRestart = 0xD0;
  constexpr uint8_t kLastRestart = 0xD7;
  const bool only_padding_left = !overran() && count_ - invented_ < 8;
  if (!only_padding_left || rest_.size() < 2 || rest_[0] != kMarkerByte ||
      rest_[1] < kFirstRestart || rest_[1] > kLastRestart) {
    return false;
  }
  *this = JpegBitReader(rest_.subspan(2));
  return true;
}

bool JpegCode::Read(ByteReader& in) {
  constexpr size_t kMostSymbols = 256;
  *this = {};
  const auto counts = in.Take(kLongestCode);
  size_t total = 0;
  for (const uint8_t count : counts.value_or(ByteView())) total += count;
  const auto symbols = in.Take(total);
  if (!counts || !symbols || total > kMostSymbols) return false;
  counts_ = *counts;
  symbols_ = *symbols;

  uint32_t code = 0;
  ByteView rest = symbols_;
  for (uint8_t length = 1; length <= kLongestCode; ++length, code <<= 1) {
    const uint8_t count = counts_[length - 1];
    // Rejects more codes than the length can hold, which also keeps the table index in range:
    // after one 1-bit code, code is 2 at length 2, and three more would reach 5 of 4.
    if (code + count > 1U << length) return false;
    for (const uint8_t symbol : rest.first(count)) {
      const int spare_bits = kTableBits - length;
      if (spare_bits >= 0) {
        // Code 101 leaves 7 spare bits and fills entries 640 to 767.
        std::fill_n(&table_[code << spare_bits], 1 << spare_bits, Entry{length, symbol});
      }
      ++code;
    }
    rest = rest.subspan(count);
  }
  return defined_ = true;
}

JpegCode::Entry JpegCode::FindLongCode(uint32_t bits) const {
  uint32_t first_code = 0;
  size_t shorter = 0;
  for (uint8_t length = 1; length <= kLongestCode; ++length) {
    // A prefix that failed at the length before is at least first_code here, so rank cannot wrap.
    const uint32_t rank = (bits >> (kLongestCode - length)) - first_code;
    const uint8_t count = counts_[length - 1];
    if (rank < count) return {length, symbols_[shorter + rank]};
    shorter += count;
    first_code = (first_code + count) << 1;
  }
  return {};
}

}  // namespace parlen
