/*
 * Checks the image decoders against reference libraries and against small files built byte by
 * byte. The Make and Encode helpers produce a file, Patched changes single bytes of it, and
 * Decoded turns the result into a plain list of pixels that can be compared. The later tests run
 * the formats through the same limits, failed allocations, cuts and flipped bits. Generated noise
 * is the same on each run, so a failure can be repeated.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <stb/stb_image.h>
#include <zlib.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "graphics/image_files.h"
#include "graphics/images/bmp.h"
#include "graphics/images/gif.h"
#include "graphics/images/image.h"
#include "graphics/images/inflate.h"
#include "host/core.h"
#include "tests/support/image_codecs.h"

namespace parlen::test {
namespace {

using Pixels = std::vector<Color>;

Pixels PixelsOf(const Image& image) {
  const Color* first = image.surface().pixels();
  // Reads the picture as one block, which holds only while its rows follow each other without
  // gaps.
  return {first, first + image.width() * image.height()};
}

// A failed decode becomes an empty list, so comparing with {} asks for a refusal.
Pixels Decoded(const Result<Image>& image) { return image ? PixelsOf(*image) : Pixels(); }

Bytes Noise(size_t count, int values = 256) {
  // The generator starts from its default seed at each call, so equal arguments give equal bytes.
  // With `values` at 3 the bytes are 0, 1 and 2.
  std::minstd_rand random;
  Bytes bytes(count);
  for (uint8_t& byte : bytes) byte = random() % values;
  return bytes;
}

size_t Find(const Bytes& file, std::string_view mark, size_t from = 0) {
  const ByteView wanted = ElementBytes(mark);
  // Gives the file's size when the mark is absent, which the loop over Huffman tables uses as its
  // end.
  return std::search(file.begin() + from, file.end(), wanted.begin(), wanted.end()) - file.begin();
}

Bytes Patched(Bytes file, size_t at, const Bytes& bytes) {
  // Works on its own copy, so the caller's file stays whole. The new bytes must fit behind `at`,
  // as nothing here extends the file.
  std::copy(bytes.begin(), bytes.end(), file.begin() + at);
  return file;
}

Bytes MakeBmp(Size size, int depth, uint32_t info_size = BmpHeader::kInfoSize) {
  BmpHeader header;
  header.info_size = info_size;
  header.width = size.width;
  header.height = size.height;
  header.depth = depth;
  // Up to 8 bits a pixel, a table of four bytes for each of the 2^depth colours follows the
  // headers: 1024 bytes at depth 8.
  header.pixel_offset = 14 + info_size + (depth <= 8 ? 4 << depth : 0);
  // Lines are rounded up to whole groups of 32 bits: 11 pixels of 24 bits are 264 bits, so 9
  // groups or 36 bytes.
  Bytes file = Noise(header.pixel_offset + size.height * ((size.width * depth + 31) / 32 * 4));
  // Clears the noise from the header area, so that fields which the stored header does not cover
  // are zero. The colours and pixels stay noise.
  std::fill_n(file.begin(), 14 + info_size, 0);
  Store(file, 0, header);
  return file;
}

// Five pixels by two, in lines of six bytes. The first line's last run covers its padding.
Bytes MakePcx() {
  // The limits in a PCX header are inclusive: right 4 and bottom 1 mean five pixels by two.
  Bytes file = Patched(Bytes(128), 0, {0x0A, 5, 1, 8, 0, 0, 0, 0, 4, 0, 1, 0});
  file = Patched(file, 65, {1, 6, 0});
  // 0xC4, 3 is a run of four, which with 1 and 2 makes six bytes. A value from 0xC0 up has to be
  // written as a run itself, so 0xC8 becomes 0xC1, 0xC8. The 12 announces the palette.
  Append(file, Bytes{1, 2, 0xC4, 3, /**/ 0xC1, 0xC8, 4, 4, 4, 5, 0, /**/ 12});
  for (int i = 0; i < 256; ++i) Append(file, Bytes{uint8_t(i), 0, 1});
  return file;
}

// All of colour 1 from the palette at the end, in lines without runs or padding.
Bytes MakePlainPcx(Size size) {
  Bytes file = Patched(Bytes(128), 0, {0x0A, 5, 1, 8});
  Store(file, 8, uint16_t(size.width - 1));
  Store(file, 10, uint16_t(size.height - 1));
  file[65] = 1;
  Store(file, 66, uint16_t(size.width));
  // Index 1 is below 0xC0, so each byte stands for itself and none is taken for a run.
  Append(file, Bytes(size.width * size.height, 1));
  Append(file, Bytes{12});
  Append(file, Noise(768));
  return file;
}

// A picture of one frame with a two-colour global table, whose data are the given codes, each
// `width` bits wide and stored lowest bit first.
Bytes MakeLzwGif(Size size, uint8_t index_bits, int width, std::initializer_list<uint32_t> codes) {
  Bytes file = {'G', 'I', 'F', '8', '9', 'a'};
  // Width and height are written as one byte and a zero, so neither side may exceed 255.
  Append(file, Bytes{uint8_t(size.width), 0, uint8_t(size.height), 0, 0x80, 0, 0});
  Append(file, Bytes{0, 0, 0, 0xFF, 0xFF, 0xFF});
  Append(file, Bytes{0x2C, 0, 0, 0, 0, uint8_t(size.width), 0, uint8_t(size.height), 0, 0});
  Bytes data;
  uint64_t bits = 0;
  int count = 0;
  for (const uint32_t code : codes) {
    // New codes go above the bits still waiting, and full bytes leave from the bottom. Codes 4, 1,
    // 6 at three bits give 4 + 8 + 384 = 0x18C, stored as 0x8C, 0x01.
    bits |= uint64_t{code} << count;
    for (count += width; count >= 8; count -= 8, bits >>= 8) data.push_back(bits & 0xFF);
  }
  if (count > 0) data.push_back(bits & 0xFF);
  // All the data go into one sub-block, whose length is a single byte, so they may take at most
  // 255 bytes.
  Append(file, Bytes{index_bits, uint8_t(data.size())});
  Append(file, data);
  Append(file, Bytes{0, 0x3B});
  return file;
}

TEST(Png, EveryAcceptedKindEqualsLibpng) {
  const std::pair<int, int> kinds[] = {{0, 1}, {0, 8}, {2, 8}, {2, 16},
                                       {3, 4}, {3, 8}, {4, 8}, {6, 8}};
  // Six bytes a pixel is the need of the largest kind, RGB with 16 bits a channel.
  const Bytes samples = Noise(37 * 19 * 6);
  for (const auto& [type, depth] : kinds) {
    for (const int filter :
         {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH}) {
      // In a picture one pixel wide and three high, several of the seven interlace passes hold no
      // pixels and have to be skipped without reading a filter byte.
      for (const Size size : {Size{37, 19}, Size{1, 3}}) {
        for (const bool interlaced : {false, true}) {
          // Types 4 and 6 carry alpha already, so only the others get a transparency chunk, and
          // only with the first two filters, so that both cases are covered.
          const bool transparency = type < 4 && filter < PNG_FILTER_UP;
          const Bytes file =
              EncodePng(size, samples, {type, depth, interlaced, transparency, filter});
          ASSERT_EQ(Decoded(DecodeImage(file)), DecodeWithLibpng(file))
              << type << " " << depth << " " << filter << " " << interlaced;
        }
      }
    }
  }
}

TEST(Png, StoredFixedAndDynamicBlocksAcrossManyWindows) {
  const Size size{400, 300};
  Bytes samples = PhotographLike(size);
  // Runs of every short period.
  for (size_t i = 0; i < 30'000; ++i) samples[100'000 + i] = i % (1 + i / 1200);
  // Level 0 makes stored blocks, Z_FIXED fixed codes, and level 9 codes of its own. The 360,000
  // bytes are many times the 32 KB window.
  for (const auto& [level, strategy] : {std::pair{0, 0}, {6, Z_FIXED}, {9, Z_DEFAULT_STRATEGY}}) {
    const Bytes file = EncodePng(
        size, samples,
        {.color_type = 2, .filters = PNG_FILTER_NONE, .level = level, .strategy = strategy});
    EXPECT_TRUE(Decoded(DecodePng(file)) == DecodeWithLibpng(file)) << level;
  }
}

TEST(Png, RefusesOtherKindsAndWrongAmountsOfData) {
  const Bytes samples = Noise(8 * 8 * 8);
  const Bytes rgb = EncodePng({8, 8}, samples, {.color_type = 2, .transparency = true});
  // Points at the width, behind the chunk's name. The height follows at +4 with its lowest byte at
  // +7, then depth at +8 and colour type at +9.
  const size_t header = Find(rgb, "IHDR") + 4;
  const Bytes palette = EncodePng({8, 8}, samples, {3});
  // The first patched header makes the picture 6 wide with four channels. Its rows keep 24 bytes,
  // as 8 pixels of three had, so the amount of data still fits and only the transparency chunk is
  // left to object to.
  const Bytes refused[] = {
      EncodePng({8, 8}, samples, {6, 16}),
      EncodePng({8, 8}, samples, {3, 2}),
      EncodePng({8, 8}, samples, {0, 16}),
      Patched(rgb, header, {0, 0, 0, 6, 0, 0, 0, 8, 8, 6}),  // Transparency beside alpha.
      Patched(rgb, header + 7, {9}),                         // A row is missing.
      Patched(rgb, header + 7, {7}),                         // A row too many.
      Patched(rgb, header, {0, 0, 0x80, 0, 0, 0, 0x80, 0}),
      Patched(palette, Find(palette, "PLTE"), {'x'}),
      Patched(palette, Find(palette, "IHDR"), {'x'}),
  };
  for (const Bytes& file : refused)
    EXPECT_EQ(DecodePng(file).status(), EFI_ABORTED) << &file - refused;

  Bytes with_empty_chunk = rgb;
  const Bytes chunk = {0, 0, 0, 0, 'a', 'b', 'C', 'd', 0, 0, 0, 0};
  // A chunk starts with its length, four bytes before its name, so the new one goes in there and
  // not in the middle of IDAT's own header.
  with_empty_chunk.insert(with_empty_chunk.begin() + Find(rgb, "IDAT") - 4, chunk.begin(),
                          chunk.end());
  EXPECT_EQ(Decoded(DecodePng(with_empty_chunk)), DecodeWithLibpng(rgb));
}

TEST(Inflate, RefusesAMatchFromBeforeTheStartAndAStreamWithoutItsEnd) {
  Bytes out(3);
  // After the two header bytes come a last block with fixed codes, the code 0000001 for a match of
  // length 3, and distance 1. No output exists yet that it could copy.
  const Bytes match_first = {0x78, 0x9C, 0x03, 0x02, 0x00};
  EXPECT_FALSE(Inflater::Open(match_first)->Read(out));
  for (const uint8_t final : {0, 1}) {
    // Both versions deliver all three bytes. With `final` at 0 another block would have to follow,
    // so the stream must not count as ended.
    const Bytes stored = {0x78, 0x9C, final, 3, 0, 0xFC, 0xFF, 'a', 'b', 'c'};
    auto inflater = Inflater::Open(stored);
    EXPECT_EQ(inflater->Read(out) && inflater->IsAtEnd(), final == 1);
  }
}

TEST(Inflate, TakesAHeaderThatAsksForEveryLength) {
  // 288 literal and length codes and 32 distance codes; only 'A' and the block's end are used.
  Bytes stream = {0x78, 0x9C};
  uint32_t bits = 0;
  int count = 0;
  const auto put = [&](uint32_t value, int width) {
    bits |= value << count;
    for (count += width; count >= 8; count -= 8, bits >>= 8) stream.push_back(bits & 0xFF);
  };
  // A last block with dynamic codes: 257 + 31 literal and length codes, 1 + 31 distance codes, and
  // 4 + 14 lengths for the code-length symbols.
  put(1, 1), put(2, 2), put(31, 5), put(31, 5), put(14, 4);
  // Code lengths of the code-length symbols in their stored order: 18 and 1 have one bit each.
  for (const int symbol : {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1}) {
    put(symbol == 18 || symbol == 1, 3);
  }
  // Symbol 18 means 11 to 138 zero lengths, with the count less 11 in seven bits. Of two one-bit
  // codes the lower symbol gets 0, so 1 is written as 0 and 18 as 1.
  const auto zeros = [&](int run) { put(1, 1), put(run - 11, 7); };
  const auto one = [&] { put(0, 1); };
  // The lengths fall on symbol 65 ('A'), on 256 (the end) after 138 + 52 zeros, and on the last
  // distance code. The run of 62 zeros goes from the literal lengths over into the distance
  // lengths.
  zeros(65), one(), zeros(138), zeros(52), one(), zeros(62), one();
  put(0, 1), put(1, 1);  // 'A', then the end.
  // Seven more bits push out the last byte, however few of its bits are in use.
  put(0, 7);
  Bytes out(1);
  auto inflater = Inflater::Open(stream);
  ASSERT_TRUE(inflater);
  EXPECT_TRUE(inflater->Read(out) && inflater->IsAtEnd());
  EXPECT_EQ(out, Bytes{'A'});
}

TEST(Gif, EqualsGiflib) {
  Bytes runs = Noise(300 * 200, 3);
  // A long stretch of one value yields ever longer strings, and codes that are used in the very
  // step that defines them.
  std::fill_n(runs.begin() + 9'000, 40'000, 2);
  const Bytes files[] = {
      EncodeGif({300, 200}, {{{0, 0, 300, 200}, Noise(300 * 200)}}),  // Fills the table many times.
      EncodeGif({300, 200}, {{{0, 0, 300, 200}, runs}}, 4),
      EncodeGif({20, 12}, {{.area = {2, 1, 17, 9}, .indexes = Noise(17 * 9), .interlaced = true}}),
      // The second frame's transparent index must not hold for the third.
      EncodeGif({9, 9}, {{{0, 0, 9, 9}, Bytes(81, 3)},
                         {{0, 0, 9, 5}, Noise(45, 2), 0, 1},
                         {{0, 5, 9, 4}, Noise(36, 2)}}),
      // A new canvas is black, also under the first frame's transparent pixels.
      EncodeGif({6, 4}, {{{1, 1, 3, 2}, Noise(6, 2), 0, 1}}),
  };
  for (const Bytes& file : files) {
    EXPECT_TRUE(Decoded(DecodeImage(file)) == DecodeWithGiflib(file)) << &file - files;
  }
}

TEST(Gif, TakesOnlyCodesThatItsTableHolds) {
  // With 2-bit indexes: clear 4, end 5, and 6 is the first free code. Code 6 is the string being
  // made; 7 is not yet defined. With 9-bit indexes the codes from 256 on give no colour.
  const struct {
    Bytes file;
    Pixels pixels;
  } cases[] = {
      {MakeLzwGif({3, 1}, 2, 3, {4, 1, 6}), Pixels(3, Rgb(255, 255, 255))},
      {MakeLzwGif({3, 1}, 2, 3, {4, 1, 7}), {}},
      {MakeLzwGif({1, 1}, 2, 3, {6}), {}},
      {MakeLzwGif({2, 1}, 2, 3, {4, 1, 5}), {}},
      {MakeLzwGif({1, 1}, 9, 10, {512, 1}), {Rgb(255, 255, 255)}},
      {MakeLzwGif({1, 1}, 9, 10, {512, 300}), {}},
      {MakeLzwGif({1, 1}, 10, 11, {1024, 1}), {}},
      {MakeLzwGif({1, 1}, 1, 2, {2, 1}), {}},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(Decoded(DecodeGif(each.file)), each.pixels) << &each - cases;
  }
}

TEST(Gif, StartsWithTwoGroupsKeepsItsPlaceAndLoops) {
  const auto dot = [](int x, uint8_t index, int hundredths) {
    return GifFrame{{x, 0, 1, 1}, {index}, hundredths};
  };
  const Bytes file = EncodeGif({2, 1}, {dot(0, 1, 30), dot(1, 2, 5), dot(0, 3, 25)});
  auto gif = GifDecoder::Open(file);
  ASSERT_TRUE(gif);
  // Delays are in thousandths: 25 hundredths give 250. Opening has already drawn two frames, and
  // the second one's 5 hundredths come out as 100. After the third frame one step leaves the
  // canvas alone with delay 0, and the next starts again at the first.
  for (const auto& [first, delay] : {std::pair{1, 100U}, {3, 250U}, {3, 0U}, {1, 300U}}) {
    EXPECT_EQ(PixelsOf(gif->canvas()), (Pixels{GifColor(first), GifColor(2)}));
    EXPECT_EQ(gif->delay(), delay);
    ASSERT_EQ(gif->AdvanceGifFrame(), EFI_SUCCESS);
  }
}

TEST(Jpeg, IsCloseToLibjpeg) {
  // Neither side is a multiple of 8, so the blocks at the right and lower edges are only partly
  // used.
  const Size size{100, 50};
  for (const JpegOptions& options :
       {JpegOptions{{1, 1}}, {{2, 2}}, {{1, 1}, 4, 100, true}, {{2, 2}, 3, 20}}) {
    const Bytes file = EncodeJpeg(size, PhotographLike(size), options);
    const Pixels ours = Decoded(DecodeImage(file));
    const Pixels theirs = DecodeWithLibjpeg(file);
    // Stops here when the decode failed, since the loop indexes both lists by the length of ours.
    ASSERT_EQ(ours.size(), theirs.size());
    int worst = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
      const Color off =
          CombineChannels(ours[i], theirs[i], [](int a, int b) { return std::abs(a - b); });
      // Our alpha counts as an error too, so it has to stay near zero.
      worst = std::max({worst, RedOf(off), GreenOf(off), BlueOf(off), AlphaOf(ours[i])});
    }
    EXPECT_LE(worst, 5) << options.quality;  // Our colour constants are not quite the usual ones.
  }
}

TEST(Jpeg, RefusesCodesThatLeaveTheirBlock) {
  // Gives every symbol of the Huffman table with this class and number one value.
  const auto with_symbols = [](Bytes file, uint8_t table, uint8_t symbol) {
    constexpr size_t kCounts = 16;
    for (size_t at = Find(file, "\xFF\xC4"); at < file.size();
         at = Find(file, "\xFF\xC4", at + 1)) {
      // Behind the marker come two length bytes, the byte with class and number, sixteen counts,
      // and then as many symbols as the counts add up to.
      if (file[at + 4] != table) continue;
      const auto counts = file.begin() + at + 5;
      std::fill_n(counts + kCounts, std::accumulate(counts, counts + kCounts, 0), symbol);
    }
    return file;
  };
  const Size size{16, 16};
  const Bytes plain = EncodeJpeg(size, PhotographLike(size), {{1, 1}});
  // Without this the refusals below could come from the file and not from the changed symbols.
  ASSERT_TRUE(DecodeJpeg(plain));
  // 0xF1 skips 15 coefficients and sets one, so from 1 it reaches 16, 32, 48 and then 64, past the
  // last index 63. 0xE2 gets to 15, 30, 45, 60 and 75. In the DC tables, 12 and 15 ask for more
  // bits than the 11 that baseline allows.
  for (const auto& [table, symbol] :
       {std::pair{0x10, 0xF1}, {0x11, 0xE2}, {0x00, 12}, {0x01, 15}}) {
    EXPECT_EQ(DecodeJpeg(with_symbols(plain, table, symbol)).status(), EFI_UNSUPPORTED)
        << table << " " << symbol;
  }
}

TEST(Jpeg, RefusesWhatItWouldDrawWrongly) {
  const Size size{24, 24};
  const Bytes rgb = PhotographLike(size);
  const Bytes plain = EncodeJpeg(size, rgb);
  // From the frame marker, height and width are at +5, the number of components at +9, and the
  // second component's quantization table at +15.
  const size_t frame = Find(plain, "\xFF\xC0");
  const Bytes refused[] = {
      EncodeJpeg(size, rgb, {.progressive = true}),
      EncodeJpeg(size, rgb, {.grey = true}),
      EncodeJpeg(size, rgb, {{2, 1}}),
      EncodeJpeg(size, rgb, {.one_scan_a_component = true}),
      Patched(plain, frame + 9, {4}),                       // Four components.
      Patched(plain, frame + 15, {0}),                      // Blue with the luminance's table.
      Patched(plain, Find(plain, "\xFF\xDA") + 8, {0x00}),  // ... and with its codes.
      Patched(plain, frame + 5, {0x80, 0, 0x80, 0}),
  };
  for (const Bytes& file : refused)
    EXPECT_EQ(DecodeJpeg(file).status(), EFI_UNSUPPORTED) << &file - refused;
}

TEST(Bmp, EveryDepthEqualsStbImage) {
  // Eleven pixels leave padding in the lines at every depth but 32. The 108-byte header moves the
  // colour table, so it must be found through the header's size.
  for (const auto& [depth, info_size] :
       {std::pair{1, 40}, {4, 40}, {8, 40}, {8, 108}, {24, 40}, {32, 40}}) {
    const Bytes file = MakeBmp({11, 3}, depth, info_size);
    int width = 0;
    int height = 0;
    stbi_uc* rgb = stbi_load_from_memory(file.data(), file.size(), &width, &height, nullptr, 3);
    ASSERT_TRUE(rgb);
    Pixels expected;
    for (int i = 0; i < width * height * 3; i += 3)
      expected.push_back(Rgb(rgb[i], rgb[i + 1], rgb[i + 2]));
    stbi_image_free(rgb);
    EXPECT_EQ(Decoded(DecodeBmp(file)), expected) << depth;
  }
  EXPECT_EQ(DecodeBmp(MakeBmp({4, 4}, 16)).status(), EFI_UNSUPPORTED);
  EXPECT_EQ(DecodeBmp(MakeBmp({4, 4}, 24, 12)).status(), EFI_UNSUPPORTED);
  // DecodeImage does not take BMP files at all, which is why the test of cut files chooses the
  // decoder through IsBmp.
  EXPECT_EQ(DecodeImage(MakeBmp({4, 4}, 24)).status(), EFI_UNSUPPORTED);
}

TEST(Pcx, DecodesWholeLinesWithTheirPadding) {
  const auto colors = [](std::initializer_list<int> reds) {
    Pixels pixels;
    for (const int red : reds) pixels.push_back(Rgb(red, 0, 1));
    return pixels;
  };
  // The palette's red equals the index, so the reds show which index each pixel had. The sixth
  // byte of each line is padding and gives no pixel.
  EXPECT_EQ(Decoded(DecodeImage(MakePcx())), colors({1, 2, 3, 3, 3, 0xC8, 4, 4, 4, 5}));

  Bytes sixteen_colors = Patched(MakePcx(), 3, {4});
  for (uint8_t i = 0; i < 16; ++i) sixteen_colors = Patched(sixteen_colors, 16 + 3 * i, {i, 0, 1});
  // With four bits a pixel, the high half comes first: bytes 1, 2, 3 give 0, 1, 0, 2, 0, and 0xC8,
  // 4, 4 give 12, 8, 0, 4, 0.
  EXPECT_EQ(Decoded(DecodePcx(sixteen_colors)), colors({0, 1, 0, 2, 0, 12, 8, 0, 4, 0}));
  EXPECT_EQ(DecodePcx(Patched(MakePcx(), 4, {9})).status(), EFI_UNSUPPORTED);  // Left beyond right.
  // Right 6 means seven pixels, but a line has six bytes.
  EXPECT_EQ(DecodePcx(Patched(MakePcx(), 8, {6})).status(), EFI_UNSUPPORTED);  // Wider than a line.
}

TEST(ImageFiles, ASideAbove32767IsRefused) {
  // Screen positions are 16-bit, so this long and thin file must fail although it is small.
  const auto gif = [](Size size) {
    return EncodeGif(size, {{Rect::At({}, size), Bytes(size.width * size.height, 1)}});
  };
  const auto jpeg = [](Size size) { return EncodeJpeg(size, PhotographLike(size), {{1, 1}}); };
  const auto png = [](Size size) {
    return EncodePng(size, Noise(3 * size.width * size.height), {2});
  };
  const auto bmp = [](Size size) { return MakeBmp(size, 24); };
  const struct {
    Bytes (*make)(Size);
    EFI_STATUS refused;
  } formats[] = {{gif, EFI_UNSUPPORTED},
                 {jpeg, EFI_UNSUPPORTED},
                 {png, EFI_ABORTED},
                 {bmp, EFI_UNSUPPORTED},
                 {MakePlainPcx, EFI_UNSUPPORTED}};
  for (const auto& format : formats) {
    for (const Size size : {Size{32767, 1}, Size{32768, 1}, Size{1, 32767}, Size{1, 32768}}) {
      const Result<Image> image = DecodeAnyImage(format.make(size));
      // With the other side at 1, a sum of 32768 means a longest side of 32767, the largest that
      // is accepted.
      if (size.width + size.height <= 32768) {
        EXPECT_TRUE(image && image->size() == size) << &format - formats;
      } else {
        EXPECT_EQ(image.status(), format.refused) << &format - formats;
      }
    }
  }
}

// Layers blend a picture by its alpha only when it came from a PNG file: the other formats leave
// byte 3 as their bytes happen to give it.
TEST(ImageFiles, OnlyAPngFromTheVolumesHasPerPixelAlpha) {
  host::Core core;
  const Size size{19, 17};
  const Bytes rgb = PhotographLike(size);
  const struct {
    Bytes file;
    bool per_pixel_alpha;
  } files[] = {{EncodePng(size, rgb, {2}), true},
               {EncodeGif(size, {{Rect::At({}, size), rgb}}), false},
               {EncodeJpeg(size, rgb), false},
               {MakeBmp(size, 32), false},
               {MakePlainPcx(size), false}};
  for (const auto& [bytes, per_pixel_alpha] : files) {
    EFI_GUID name = Guid("6C1D5E02-3A4B-4C5D-8E6F-7A8B9C0D1E2F");
    name.Data1 += &bytes - &files[0].file;
    core.volume().AddResource(name, bytes);
    const Image image = LoadImageFromFv(name);
    EXPECT_EQ(image.size(), size) << name.Data1;
    EXPECT_EQ(image.per_pixel_alpha, per_pixel_alpha) << name.Data1;
  }
}

TEST(ImageFiles, AFailedAllocationFailsTheDecode) {
  host::Core core;
  const Size size{19, 17};
  const Bytes rgb = PhotographLike(size);
  const std::vector<GifFrame> frames = {{Rect::At({}, size), rgb, 10}, {{1, 2, 5, 5}, rgb, 10}};
  for (const Bytes& file : {EncodePng(size, rgb, {2}), EncodeJpeg(size, rgb),
                            EncodeGif(size, frames), MakeBmp(size, 8), MakePcx()}) {
    ASSERT_TRUE(DecodeAnyImage(file));
    // Fails the first allocation, then the second, and so on. A decode that makes three fails
    // three times and ends the loop at 4, where the failure is still pending because the decode
    // never got that far.
    for (size_t allocation = 1;; ++allocation) {
      core.pool().FailAllocation(allocation);
      const Result<Image> image = DecodeAnyImage(file);
      if (core.pool().failure_pending()) break;
      EXPECT_EQ(image.status(), EFI_OUT_OF_RESOURCES) << int(file[1]) << " " << allocation;
    }
    // Takes back the pending failure, which would otherwise strike the next file's first decode.
    core.pool().FailAllocation(0);
  }
}

TEST(ImageFiles, ACutFileGivesTheWholePictureOrNoneAndADamagedOneDoesNoHarm) {
  const Size size{19, 17};
  const Bytes rgb = PhotographLike(size);
  const auto decode = [](ByteView file) {
    return IsBmp(file) ? DecodeBmp(file) : DecodeImage(file);
  };
  for (const Bytes& file :
       {EncodePng(size, rgb, {2}), EncodeJpeg(size, rgb, {{2, 2}, 1}),
        EncodeGif(size, {{Rect::At({}, size), rgb}}), MakeBmp(size, 4), MakePcx()}) {
    const Pixels whole = Decoded(decode(file));
    ASSERT_FALSE(whole.empty());
    // Each position gives a file cut there and a whole file with bit at % 8 flipped, so bit 2 at
    // position 10. The damaged file may decode or not; its result is dropped.
    for (size_t at = 0; at < file.size(); ++at) {
      const Pixels cut = Decoded(decode(Bytes(file.begin(), file.begin() + at)));
      // A PCX palette is found from the file's end, so only a cut of its lines can be told.
      const bool can_tell = DetectImageFormat(file) != ImageFormat::kPcx || at + 1 < file.size();
      EXPECT_TRUE(cut.empty() || cut == whole || !can_tell) << file[1] << " cut at " << at;
      (void)decode(Patched(file, at, {uint8_t(file[at] ^ 1 << at % 8)}));
    }
  }
}

}  // namespace
}  // namespace parlen::test
