/*
 * Compresses small token lists by hand and checks that the LZH decoder restores them or refuses
 * damaged input. Encoder turns tokens into a bit stream block by block, Data() puts the two sizes
 * in front, and Section() wraps the result in a firmware section header. The tests then go the
 * opposite way, from the section's information to the decoded bytes.
 */
#include "platform/decompress.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>

namespace parlen {
namespace {

// Symbols below 256 are literal bytes. Higher ones are match lengths, and only those use the
// distance.
struct Token {
  unsigned symbol;
  unsigned distance = 0;
};
// The shortest match is 3 bytes, so it gets symbol 256, and a length of 256 gets 509. The distance
// is stored less one: going back 1 byte is 0.
Token Match(unsigned length, unsigned back) { return {length + 253, back - 1}; }

// Writes the format with lopsided codes: the n-th symbol in use has n - 1 ones and a zero.
class Encoder {
 public:
  void Block(const std::vector<Token>& tokens) {
    // Sets keep their symbols in ascending order. Length() and PutSymbol() derive each code from a
    // symbol's place in that order, so they always agree.
    Code main, positions, spelling;
    for (const Token token : tokens) {
      main.insert(token.symbol);
      if (token.symbol > 255) positions.insert(std::bit_width(token.distance));
    }
    const auto spelled = Spell(main);
    for (const auto& [symbol, extra, extra_bits] : spelled) spelling.insert(symbol);

    // The decoder reads a block in this order: token count, the code that spells the main lengths,
    // the main lengths, the position code, then the tokens.
    Put(tokens.size(), 16);
    PutSmallCode(spelling, true);
    Put(*main.rbegin() + 1, 9);
    for (const auto& [symbol, extra, extra_bits] : spelled) {
      PutSymbol(spelling, symbol);
      Put(extra, extra_bits);
    }
    PutSmallCode(positions, false);
    for (const Token token : tokens) {
      PutSymbol(main, token.symbol);
      if (token.symbol < 256) continue;
      const unsigned width = std::bit_width(token.distance);
      PutSymbol(positions, width);
      // The position symbol is the bit width of the distance, so its top bit is implied. Distance
      // 14 (1110) has width 4 and is followed by the 3 bits 110.
      Put(token.distance, width > 1 ? width - 1 : 0);
    }
  }

  Bytes Data(uint32_t output_size) const {
    Bytes data;
    Append(data, BytesOf(static_cast<uint32_t>(bytes_.size())));
    Append(data, BytesOf(output_size));
    Append(data, bytes_);
    return data;
  }

 private:
  using Code = std::set<unsigned>;

  static unsigned Length(const Code& code, unsigned symbol) {
    if (!code.contains(symbol)) return 0;
    // The last symbol shares the length of the one before it, so three symbols get 1, 2 and 2
    // bits. A lone symbol gets 0 bits.
    return std::min<size_t>(std::distance(code.begin(), code.find(symbol)) + 1, code.size() - 1);
  }

  static std::vector<std::array<unsigned, 3>> Spell(const Code& main) {
    std::vector<std::array<unsigned, 3>> spelled;
    unsigned next = 0;
    for (const unsigned symbol : main) {
      // The gap is a run of unused symbols. Four bits cover runs of 3 to 18 and nine bits cover 20
      // and up; a run of 19 fits neither and is written as single zeros, like runs of 1 or 2. In
      // the first test "!" (33) comes first and gives {2, 13, 9}; "0" (48) follows after 14 unused
      // symbols and gives {1, 11, 4}.
      const unsigned gap = symbol - next;
      if (gap >= 20) {
        spelled.push_back({2, gap - 20, 9});
      } else if (gap >= 3 && gap <= 18) {
        spelled.push_back({1, gap - 3, 4});
      } else {
        spelled.insert(spelled.end(), gap, {0, 0, 0});
      }
      // Spelling symbols 0 to 2 stand for unused symbols, so real lengths are shifted up by 2.
      spelled.push_back({Length(main, symbol) + 2, 0, 0});
      next = symbol + 1;
    }
    return spelled;
  }

  void Put(size_t value, unsigned bits) {
    // Writes the highest of the chosen bits first and fills each byte from its top bit. Bits of
    // the value above that count are ignored, which PutSymbol() relies on.
    for (; bits != 0; --bits, ++bit_count_) {
      if (bit_count_ % 8 == 0) bytes_.push_back(0);
      bytes_.back() |= (value >> (bits - 1) & 1) << (7 - bit_count_ % 8);
    }
  }

  void PutSymbol(const Code& code, unsigned symbol) {
    // The low bits of ~0u are all ones, for the last symbol; those of ~1u are ones ending in a
    // zero, for the others.
    Put(symbol == *code.rbegin() ? ~0u : ~1u, Length(code, symbol));
  }

  void PutSmallCode(const Code& code, bool has_zero_run) {
    // With no more than one symbol there are no lengths to write: 5 zero bits and the symbol in 5
    // bits make these 10.
    if (code.size() <= 1) return Put(code.empty() ? 0 : *code.begin(), 10);
    Put(*code.rbegin() + 1, 5);
    for (unsigned symbol = 0; symbol <= *code.rbegin(); ++symbol) {
      const unsigned length = Length(code, symbol);
      // Lengths up to 6 take 3 bits. From 7 on they are ones ended by a zero: 7 is 1110 and 8 is
      // 11110.
      length < 7 ? Put(length, 3) : Put(~1u, length - 3);
      // After the third length the format expects a 2-bit count of skipped zeros. It is 0 here
      // because the loop writes every zero itself.
      if (has_zero_run && symbol == 2) Put(0, 2);
    }
  }

  Bytes bytes_;
  size_t bit_count_ = 0;
};

Bytes Section(ByteView data, bool large) {
  // The size field has 24 bits. The large form fills it with ones and adds a 32-bit size after it,
  // which moves the data from 24 to 28.
  const uint16_t offset = large ? 28 : 24;
  const uint32_t size = offset + data.size();
  Bytes section;
  Append(section, BytesOf(0x02000000 | (large ? 0xFFFFFF : size)));
  if (large) Append(section, BytesOf(size));
  Append(section, BytesOf(kLzhSectionGuid));
  Append(section, BytesOf(offset));
  Append(section, BytesOf(uint16_t{1}));
  Append(section, data);
  return section;
}

TEST(Decompress, DecodesBlocksOfLiteralsAndMatchesInBothHeaderForms) {
  Encoder encoder;
  encoder.Block(
      {{'a'}, {'b'}, {'d'}, {'k'}, {'l'}, {'z'}, {'!'}, {'0'}, Match(7, 2), Match(3, 15)});
  // These tokens stand for 1 + 4 + 256 dashes, but the output size leaves room for only 100.
  encoder.Block({{'-'}, Match(4, 1), Match(256, 1)});
  const std::string expected = "abdklz!0!0!0!0!abd" + std::string(100, '-');  // ends inside a match

  for (const bool large : {false, true}) {
    const Bytes section = Section(encoder.Data(expected.size()), large);
    const auto info = GetLzhSectionInfo(section);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->attributes, 1);
    Bytes output(info->output_size);
    EXPECT_EQ(DecodeLzhSection(section, output), EFI_SUCCESS);
    EXPECT_EQ(std::string(output.begin(), output.end()), expected);
  }
}

TEST(Decompress, RefusesAMatchFromBeforeTheStart) {
  Encoder encoder;
  // Only one byte has been written when the match goes back 2. The output has room for all 4
  // bytes, so the distance alone is the reason for the refusal.
  encoder.Block({{'a'}, Match(3, 2)});
  Bytes output(4);
  EXPECT_EQ(LzhDecompress(encoder.Data(4), output), EFI_INVALID_PARAMETER);
}

TEST(Decompress, RefusesSizesThatLeaveTheSection) {
  // The section has 24 bytes of header and 8 bytes of sizes, 32 in all, so 33 lies one past its
  // end. A compressed size of 0xFFFFFFF8 plus those 8 bytes is 0 in 32 bits, and must not pass as
  // small.
  const Bytes empty = Section(Encoder().Data(0), false);
  EXPECT_EQ(DecodeLzhSection(empty, {}), EFI_SUCCESS);
  // The section's size, its GUID, the data offset, and a compressed size that wraps.
  const std::pair<size_t, uint32_t> damages[] = {{0, 33}, {4, 0}, {20, 33}, {24, 0xFFFFFFF8}};
  for (const auto& [offset, value] : damages) {
    Bytes section = empty;
    Store(section, offset, value);
    EXPECT_EQ(GetLzhSectionInfo(section).status(), EFI_INVALID_PARAMETER) << offset;
  }
}

}  // namespace
}  // namespace parlen
