/*
 * Unpacks deflate data into a sliding window and hands it out in pieces of the caller's size. Read
 * copies from the window and calls Fill when everything in it has been given out. Fill keeps the
 * last 32 KiB as history and steps through the blocks by `stage_`: ReadBlockHeader sets up the
 * codes, and CopyStored or Unpack adds output. DeflateCode turns code lengths into decoding
 * tables. Once the stage is kDamaged it stays so, and later fills fail.
 */
#include "graphics/images/inflate.h"

#include <algorithm>

namespace parlen {
namespace {

constexpr size_t kHistory = 32 * 1024;
constexpr size_t kFillLimit = 4 * kHistory;
constexpr size_t kLongestMatch = 258;
constexpr int kEndOfBlock = 256;
constexpr size_t kLiteralSymbols = 288;
constexpr size_t kDistanceSymbols = 32;

struct ValueRange {
  uint16_t base;
  uint8_t extra_bits;
};

// Ranges come in groups of one size, and after the first two groups each doubles the size.
template <size_t kCount, size_t kGroup>
constexpr std::array<ValueRange, kCount> MakeRanges(uint16_t base) {
  std::array<ValueRange, kCount> ranges{};
  for (size_t i = 0; i < kCount; ++i) {
    // For distances this gives bases 1, 2, 3 and 4 without extra bits, then 5 and 7 with one bit,
    // then 9 and 13 with two.
    ranges[i] = {base, static_cast<uint8_t>(i < kGroup ? 0 : i / kGroup - 1)};
    base += 1 << ranges[i].extra_bits;
  }
  return ranges;
}

constexpr auto kDistances = MakeRanges<30, 2>(1);
constexpr auto kLengths = [] {
  auto lengths = MakeRanges<29, 4>(3);
  // The rule would give the last symbol base 259 and six extra bits; deflate fixes it at 258 with
  // none.
  lengths.back() = {kLongestMatch, 0};
  return lengths;
}();

uint32_t Reversed(uint32_t code, int length) {
  uint32_t reversed = 0;
  for (int bit = 0; bit < length; ++bit) reversed = reversed << 1 | (code >> bit & 1);
  return reversed;
}

}  // namespace

bool DeflateCode::Build(ByteView lengths) {
  table_ = {};
  counts_ = {};
  for (const uint8_t length : lengths) ++counts_[length];
  std::array<uint32_t, kLongestCode + 2> next_code{};
  std::array<uint16_t, kLongestCode + 2> next_place{};
  for (int length = 1; length <= kLongestCode; ++length) {
    // Codes of one length are consecutive numbers, starting at double the end of the shorter ones.
    // Lengths 2, 1, 3, 3 give symbol 1 the code 0, symbol 0 the code 10, and symbols 2 and 3 the
    // codes 110 and 111. Too many codes fail here; too few pass, and a bit pattern without a code
    // decodes as kInvalid.
    if (next_code[length] + counts_[length] > 1U << length) return false;
    next_code[length + 1] = (next_code[length] + counts_[length]) << 1;
    next_place[length + 1] = next_place[length] + counts_[length];
  }
  for (size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    const uint8_t length = lengths[symbol];
    if (length == 0) continue;
    symbols_[next_place[length]++] = symbol;
    if (length > kTableBits) continue;
    const Entry entry{length, static_cast<uint16_t>(symbol)};
    // The stream has a code's first bit lowest, so the index is the code reversed. The bits above
    // it can be anything, so all indexes that end in it get the entry: code 10 fills 1, 5, 9 and
    // so on.
    for (size_t at = Reversed(next_code[length]++, length); at < table_.size(); at += 1 << length) {
      table_[at] = entry;
    }
  }
  return true;
}

DeflateCode::Entry DeflateCode::FindLongCode(uint32_t bits) const {
  uint32_t rank = 0;  // Among the codes of this length.
  uint32_t shorter = 0;
  // Takes one more bit for each length and subtracts the codes of that length, until the rank
  // falls among them. With lengths 2, 1, 3, 3 the code 110 leaves rank 0 at length 3, behind two
  // shorter symbols, and so finds symbol 2.
  for (uint16_t length = 1; length <= kLongestCode; ++length, bits >>= 1) {
    rank = rank << 1 | (bits & 1);
    if (rank < counts_[length]) return {length, symbols_[shorter + rank]};
    rank -= counts_[length];
    shorter += counts_[length];
  }
  return {0, kInvalid};
}

Result<Inflater> Inflater::Open(ByteView stream) {
  struct Header {
    uint8_t method : 4, window : 4, check : 5, preset_dictionary : 1;
  };
  constexpr int kDeflate = 8;
  const auto header = Load<Header>(stream);
  if (!header || header->method != kDeflate || header->preset_dictionary) return Error{EFI_ABORTED};
  return OpenRaw(stream.subspan(sizeof(Header)));
}

Result<Inflater> Inflater::OpenRaw(ByteView deflate) {
  // A match may start one byte below the fill limit, so the longest match and the slack of its
  // copy need room behind it.
  auto window = Buffer<>::AllocateUninitialized(kFillLimit + kLongestMatch + kMatchSlack);
  if (!window) return Error{EFI_OUT_OF_RESOURCES};
  return Inflater(deflate, std::move(*window));
}

bool Inflater::Read(MutableByteView out) {
  while (!out.empty()) {
    if (read_ == written_ && !Fill()) return false;
    const size_t copied = CopyBytes(out, window_.bytes().subspan(read_, written_ - read_));
    read_ += copied;
    out = out.subspan(copied);
  }
  return true;
}

// The fill is needed because an end-of-block code or an empty block may still stand before the
// end.
bool Inflater::IsAtEnd() { return read_ == written_ && !Fill() && stage_ == Stage::kEnd; }

bool Inflater::Fill() {
  // Both callers fill only when everything has been read, so just the history that later matches
  // can reach is kept.
  if (written_ > kHistory) {
    CopyBytes(window_.bytes(), window_.bytes().subspan(written_ - kHistory, kHistory));
    read_ = written_ = kHistory;
  }
  while (written_ < kFillLimit && stage_ != Stage::kEnd) {
    if (stage_ == Stage::kBlockHeader) {
      stage_ = ReadBlockHeader();
    } else if (stage_ != Stage::kDamaged) {
      stage_ = stage_ == Stage::kStored ? CopyStored() : Unpack();
    }
    if (in_.overran()) stage_ = Stage::kDamaged;
    if (stage_ == Stage::kDamaged) return false;
  }
  return written_ > read_;
}

Inflater::Stage Inflater::ReadBlockHeader() {
  enum BlockType { kStoredBlock, kFixedCodes, kDynamicCodes };
  final_block_ = in_.Read(1);
  switch (in_.Read(2)) {
    case kStoredBlock:
      // Refill adds whole bytes, so the bit count modulo 8 is the unread rest of the current byte.
      in_.SkipToByte();
      stored_left_ = in_.Read(16);
      in_.Read(16);  // The length's complement.
      return Stage::kStored;
    case kFixedCodes:
      return UseFixedCodes() ? Stage::kCompressed : Stage::kDamaged;
    case kDynamicCodes:
      return ReadDynamicCodes() ? Stage::kCompressed : Stage::kDamaged;
    default:
      return Stage::kDamaged;
  }
}

bool Inflater::UseFixedCodes() {
  std::array<uint8_t, kLiteralSymbols> literal_lengths;
  for (size_t symbol = 0; symbol < kLiteralSymbols; ++symbol) {
    literal_lengths[symbol] = symbol < 144 || symbol >= 280 ? 8 : symbol < kEndOfBlock ? 9 : 7;
  }
  std::array<uint8_t, kDistanceSymbols> distance_lengths;
  distance_lengths.fill(5);
  return literals_.Build(literal_lengths) && distances_.Build(distance_lengths);
}

bool Inflater::ReadDynamicCodes() {
  constexpr uint8_t kOrder[] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  constexpr int kRepeatPrevious = 16;
  // For that symbol, and the two that repeat zero.
  constexpr ValueRange kRepeats[] = {{3, 2}, {3, 3}, {11, 7}};

  const size_t literal_count = in_.Read(5) + 257;
  const size_t count = literal_count + in_.Read(5) + 1;
  std::array<uint8_t, std::size(kOrder)> code_lengths{};
  for (const uint8_t symbol : std::span(kOrder).first(in_.Read(4) + 4)) {
    code_lengths[symbol] = in_.Read(3);
  }
  DeflateCode& length_code = distances_;  // Free until the lengths are read.
  if (!length_code.Build(code_lengths)) return false;

  std::array<uint8_t, kLiteralSymbols + kDistanceSymbols> lengths{};
  for (size_t at = 0; at < count;) {
    in_.Refill();
    const int symbol = length_code.Decode(in_);
    if (symbol < kRepeatPrevious) {
      lengths[at++] = symbol;
      continue;
    }
    if (symbol == DeflateCode::kInvalid || (symbol == kRepeatPrevious && at == 0)) return false;
    // Symbol 16 repeats the last length 3 to 6 times; 17 and 18 stand for 3 to 10 and 11 to 138
    // zeros. A run may cross from the literal lengths into the distance lengths.
    const ValueRange repeat = kRepeats[symbol - kRepeatPrevious];
    const size_t run = repeat.base + in_.Take(repeat.extra_bits);
    if (at + run > count) return false;
    std::fill_n(&lengths[at], run, symbol == kRepeatPrevious ? lengths[at - 1] : 0);
    at += run;
  }
  const ByteView all = ByteView(lengths).first(count);
  return literals_.Build(all.first(literal_count)) && distances_.Build(all.subspan(literal_count));
}

Inflater::Stage Inflater::CopyStored() {
  for (; stored_left_ > 0 && written_ < kFillLimit; --stored_left_) {
    window_[written_++] = in_.Read(8);
  }
  return stored_left_ > 0 ? Stage::kStored : AfterBlock();
}

Inflater::Stage Inflater::Unpack() {
  // In locals, since a store to the window could otherwise be one to any member.
  LowBitsReader in = in_;
  uint8_t* const window = window_.data();
  size_t written = written_;
  Stage stage = Stage::kCompressed;
  while (written < kFillLimit) {
    // One refill lasts the whole round: 15 bits for each of the two codes, 5 extra for the length
    // and 13 for the distance make 48, of at least 56.
    in.Refill();
    const size_t symbol = literals_.Decode(in);
    if (symbol < kEndOfBlock) {
      window[written++] = symbol;
      continue;
    }
    if (symbol == kEndOfBlock) {
      stage = AfterBlock();
      break;
    }
    const size_t length_symbol = symbol - kEndOfBlock - 1;
    // kInvalid fails here as well, being far above the last length symbol.
    if (length_symbol >= kLengths.size()) return Stage::kDamaged;
    const size_t length =
        kLengths[length_symbol].base + in.Take(kLengths[length_symbol].extra_bits);
    const size_t distance_symbol = distances_.Decode(in);
    if (distance_symbol >= kDistances.size()) return Stage::kDamaged;
    const size_t distance =
        kDistances[distance_symbol].base + in.Take(kDistances[distance_symbol].extra_bits);
    if (distance > written) return Stage::kDamaged;
    CopyMatch(window + written, distance, length);
    written += length;
  }
  in_ = in;
  written_ = written;
  return stage;
}

}  // namespace parlen
