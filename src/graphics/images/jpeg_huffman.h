// The entropy coding of baseline JPEG: its bit stream and its Huffman codes.
#pragma once

#include <array>

#include "platform/bytes.h"

namespace parlen {

// Reads bits highest first. At a marker or the end it reads zeros and remembers that it did.
class JpegBitReader {
 public:
  explicit JpegBitReader(ByteView scan) : rest_(scan) {}

  // Makes at least 32 bits available: a code and the value behind it.
  void Refill() {
    if (count_ >= 32) return;
    const uint32_t word = Load<uint32_t>(rest_).value_or(UINT32_MAX);
    const bool has_marker_byte = (~word - 0x01010101) & word & 0x80808080;
    if (has_marker_byte) [[unlikely]] {
      *this = RefilledByBytes(*this);
      return;
    }
    bits_ |= uint64_t{__builtin_bswap32(word)} << (32 - count_);
    count_ += 32;
    rest_ = rest_.subspan(sizeof word);
  }

  // `count` is 1 to 16.
  uint32_t Peek(int count) const { return bits_ >> (64 - count); }

  void Skip(int count) {
    bits_ <<= count;
    count_ -= count;
  }

  // A value whose top bit is clear is negative.
  int TakeSigned(int count) {
    const int value = static_cast<int>(Peek(count));
    const int negative = ~(static_cast<int64_t>(bits_) >> 63);
    Skip(count);
    return value + (negative & (1 - (1 << count)));
  }

  // Goes on behind the restart marker that must come next.
  bool Restart();
  bool overran() const { return count_ < invented_; }

 private:
  // By value, so that a caller's reader can stay in registers.
  static JpegBitReader RefilledByBytes(JpegBitReader reader);

  ByteView rest_;
  uint64_t bits_ = 0;
  int count_ = 0;
  int invented_ = 0;
};

class JpegCode {
 public:
  static constexpr int kInvalid = -1;

  // Reads the sixteen counts and the symbols of one table.
  bool Read(ByteReader& in);
  bool defined() const { return defined_; }

  int Decode(JpegBitReader& in) const {
    Entry entry = table_[in.Peek(kTableBits)];
    if (entry.length == 0) [[unlikely]] {
      entry = FindLongCode(in.Peek(kLongestCode));
      if (entry.length == 0) return kInvalid;
    }
    in.Skip(entry.length);
    return entry.symbol;
  }

 private:
  static constexpr int kTableBits = 10;
  static constexpr int kLongestCode = 16;

  struct Entry {
    uint8_t length;
    uint8_t symbol;
  };

  Entry FindLongCode(uint32_t bits) const;

  std::array<Entry, 1 << kTableBits> table_{};
  ByteView counts_;
  ByteView symbols_;
  bool defined_ = false;
};

}  // namespace parlen
