#include "platform/decompress.h"

#include <algorithm>
#include <array>
#include <span>

namespace parlen {
namespace {

struct SectionHeader {
  uint32_t size : 24;
  uint32_t type : 8;
};
constexpr uint32_t kSizeFollows = 0xFFFFFF;

struct GuidDefinedHeader {
  EFI_GUID guid;
  uint16_t data_offset;
  uint16_t attributes;
};

struct CompressedHeader {
  uint32_t compressed_size;
  uint32_t output_size;
};
static_assert(sizeof(SectionHeader) == 4 && sizeof(GuidDefinedHeader) == 20 &&
              sizeof(CompressedHeader) == 8);

constexpr unsigned kMaxCodeLength = 16;
constexpr unsigned kLiteralCount = 256;
constexpr unsigned kShortestMatch = 3;

// How a block announces one of its three codes.
struct Alphabet {
  unsigned symbols;
  unsigned count_bits;
};
constexpr Alphabet kLengthAlphabet = {19, 5};  // spells the lengths of the main code
constexpr Alphabet kMainAlphabet = {510, 9};   // literals and match lengths
constexpr Alphabet kPositionAlphabet = {31, 5};

// Most significant bit first; zeros follow the end of the data.
class BitReader {
 public:
  explicit BitReader(ByteView data) : data_(data) {}

  uint32_t Read(unsigned count) {
    uint32_t value = 0;
    for (; count != 0; --count, ++position_) {
      const size_t index = position_ / 8;
      const unsigned byte = index < data_.size() ? data_[index] : 0;
      value = value << 1 | (byte >> (7 - position_ % 8) & 1);
    }
    return value;
  }

 private:
  ByteView data_;
  size_t position_ = 0;
};

// A canonical Huffman code: the codes of one length are consecutive, in symbol order.
class HuffmanCode {
 public:
  // False unless the lengths use up the code space exactly.
  bool Build(std::span<const uint8_t> lengths) {
    counts_ = {};
    single_ = false;
    size_t used = 0;
    uint32_t space = 0;
    for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
      for (size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        if (lengths[symbol] != length) continue;
        symbols_[used++] = static_cast<uint16_t>(symbol);
        ++counts_[length];
        space += 1u << (kMaxCodeLength - length);
      }
    }
    return space == 1u << kMaxCodeLength;
  }

  // A code of one symbol, which takes no bits.
  bool ReadSingle(BitReader& in, Alphabet alphabet) {
    single_ = true;
    symbols_[0] = static_cast<uint16_t>(in.Read(alphabet.count_bits));
    return symbols_[0] < alphabet.symbols;
  }

  unsigned Decode(BitReader& in) const {
    if (single_) return symbols_[0];
    // A complete code always ends within its longest length.
    uint32_t rank = 0;
    size_t shorter = 0;
    for (unsigned length = 1;; ++length) {
      rank = rank << 1 | in.Read(1);
      if (rank < counts_[length]) return symbols_[shorter + rank];
      rank -= counts_[length];
      shorter += counts_[length];
    }
  }

 private:
  std::array<uint16_t, kMaxCodeLength + 1> counts_{};
  std::array<uint16_t, kMainAlphabet.symbols> symbols_{};
  bool single_ = false;
};

class Decoder {
 public:
  explicit Decoder(ByteView data) : in_(data) {}

  bool Run(MutableByteView output) {
    size_t written = 0;
    uint16_t left_in_block = 0;
    while (written < output.size()) {
      if (left_in_block == 0) {
        left_in_block = static_cast<uint16_t>(in_.Read(16));
        if (!ReadCodes()) return false;
      }
      --left_in_block;
      const unsigned symbol = main_.Decode(in_);
      if (symbol < kLiteralCount) {
        output[written++] = static_cast<uint8_t>(symbol);
        continue;
      }
      const size_t end = std::min(written + symbol - kLiteralCount + kShortestMatch, output.size());
      const size_t back = ReadDistance() + 1;
      if (back > written) return false;
      for (; written < end; ++written) output[written] = output[written - back];
    }
    return true;
  }

 private:
  bool ReadCodes() {
    constexpr unsigned kZeroRunAfter = 3;
    return ReadSmallCode(lengths_, kLengthAlphabet, kZeroRunAfter) && ReadMainCode() &&
           ReadSmallCode(positions_, kPositionAlphabet, 0);
  }

  // Lengths below 7 take three bits; each further 1 bit adds one.
  bool ReadSmallCode(HuffmanCode& code, Alphabet alphabet, unsigned zero_run_after) {
    const unsigned count = in_.Read(alphabet.count_bits);
    if (count == 0) return code.ReadSingle(in_, alphabet);
    if (count > alphabet.symbols) return false;
    std::array<uint8_t, kPositionAlphabet.symbols> lengths{};
    for (unsigned i = 0; i < count;) {
      unsigned length = in_.Read(3);
      while (length >= 7 && in_.Read(1)) {
        if (++length > kMaxCodeLength) return false;
      }
      lengths[i++] = static_cast<uint8_t>(length);
      if (i == zero_run_after) i += in_.Read(2);
    }
    return code.Build(lengths);
  }

  // Symbols 0 to 2 of the length code stand for runs of unused symbols.
  bool ReadMainCode() {
    const unsigned count = in_.Read(kMainAlphabet.count_bits);
    if (count == 0) return main_.ReadSingle(in_, kMainAlphabet);
    if (count > kMainAlphabet.symbols) return false;
    std::array<uint8_t, kMainAlphabet.symbols> lengths{};
    for (unsigned i = 0; i < count;) {
      const unsigned symbol = lengths_.Decode(in_);
      if (symbol == 0) {
        i += 1;
      } else if (symbol == 1) {
        i += in_.Read(4) + 3;
      } else if (symbol == 2) {
        i += in_.Read(kMainAlphabet.count_bits) + 20;
      } else {
        lengths[i++] = static_cast<uint8_t>(symbol - 2);
      }
    }
    return main_.Build(lengths);
  }

  size_t ReadDistance() {
    const unsigned code = positions_.Decode(in_);
    return code <= 1 ? code : (size_t{1} << (code - 1)) + in_.Read(code - 1);
  }

  BitReader in_;
  HuffmanCode lengths_, main_, positions_;
};

std::optional<CompressedHeader> ReadCompressedHeader(ByteView data) {
  const auto header = Load<CompressedHeader>(data, 0);
  if (!header || header->compressed_size > data.size() - sizeof(*header)) return std::nullopt;
  return header;
}

struct LzhSection {
  ByteView data;
  uint16_t attributes;
};

std::optional<LzhSection> ParseSection(ByteView section) {
  ByteReader in(section);
  const auto common = in.Read<SectionHeader>();
  if (!common) return std::nullopt;
  std::optional<uint32_t> size = uint32_t{common->size};
  if (size == kSizeFollows) size = in.Read<uint32_t>();
  const auto header = in.Read<GuidDefinedHeader>();
  if (!size || !header || header->guid != kLzhSectionGuid) return std::nullopt;
  if (*size > section.size() || header->data_offset > *size) return std::nullopt;
  return LzhSection{section.first(*size).subspan(header->data_offset), header->attributes};
}

}  // namespace

Result<LzhSectionInfo> GetLzhSectionInfo(ByteView section) {
  const auto parsed = ParseSection(section);
  const auto header = parsed ? ReadCompressedHeader(parsed->data) : std::nullopt;
  if (!header) return Error{EFI_INVALID_PARAMETER};
  return LzhSectionInfo{header->output_size, parsed->attributes};
}

EFI_STATUS DecodeLzhSection(ByteView section, MutableByteView output) {
  const auto parsed = ParseSection(section);
  return parsed ? LzhDecompress(parsed->data, output) : EFI_INVALID_PARAMETER;
}

EFI_STATUS LzhDecompress(ByteView compressed, MutableByteView output) {
  const auto header = ReadCompressedHeader(compressed);
  if (!header || header->output_size > output.size()) return EFI_INVALID_PARAMETER;
  Decoder decoder(compressed.subspan(sizeof(*header), header->compressed_size));
  return decoder.Run(output.first(header->output_size)) ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

}  // namespace parlen
