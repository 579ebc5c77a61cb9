// Unpacks a zlib stream (RFC 1950 and 1951), or bare deflate data, piece by piece, holding only
// its window.
#pragma once

#include "graphics/images/decoding.h"

namespace parlen {

// A canonical Huffman code of deflate. Short codes take one table look-up.
class DeflateCode {
 public:
  static constexpr int kInvalid = 0xFFF;

  // False when the lengths ask for more codes than there are.
  bool Build(ByteView lengths);

  // The reader must hold 15 bits.
  int Decode(LowBitsReader& in) const {
    Entry entry = table_[in.Peek(kTableBits)];
    if (entry.length == 0) [[unlikely]] {
      entry = FindLongCode(in.Peek(kLongestCode));
    }
    in.Take(entry.length);
    return entry.symbol;
  }

 private:
  static constexpr int kTableBits = 11;
  static constexpr int kLongestCode = 15;
  static constexpr size_t kMostSymbols = 288;

  struct Entry {
    uint16_t length : 4;
    uint16_t symbol : 12;
  };

  Entry FindLongCode(uint32_t bits) const;

  std::array<Entry, 1 << kTableBits> table_;
  std::array<uint16_t, kLongestCode + 1> counts_;
  std::array<uint16_t, kMostSymbols> symbols_;  // In the order of their codes.
};

class Inflater {
 public:
  // EFI_ABORTED for a header that is not deflate's, or that asks for a preset dictionary.
  static Result<Inflater> Open(ByteView stream);
  // Bare deflate data without the zlib header, as a ZIP archive holds it.
  static Result<Inflater> OpenRaw(ByteView deflate);

  // False when the stream is damaged, or ends before `out` is full.
  bool Read(MutableByteView out);
  // Whether the final block ends here. The checksum behind it is not looked at.
  bool IsAtEnd();

 private:
  enum class Stage { kBlockHeader, kStored, kCompressed, kEnd, kDamaged };

  Inflater(ByteView data, Buffer<> window) : in_(data), window_(std::move(window)) {}

  // Unpacks as much as the window has room for. False when there is no more.
  bool Fill();
  Stage ReadBlockHeader();
  bool UseFixedCodes();
  bool ReadDynamicCodes();
  Stage CopyStored();
  Stage Unpack();
  Stage AfterBlock() const { return final_block_ ? Stage::kEnd : Stage::kBlockHeader; }

  LowBitsReader in_;
  Buffer<> window_;
  size_t read_ = 0;
  size_t written_ = 0;
  Stage stage_ = Stage::kBlockHeader;
  bool final_block_ = false;
  size_t stored_left_ = 0;
  DeflateCode literals_;
  DeflateCode distances_;
};

}  // namespace parlen
