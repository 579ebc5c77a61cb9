/*
 * Unpacks GIF frames and paints them over one another on a canvas of the screen's size. Open reads
 * the screen descriptor and global colours, then AdvanceGifFrame walks the blocks and hands frames
 * to DecodeGifFrame, which joins the sub-blocks, undoes the LZW coding and maps the indexes
 * through a palette. The reader's position and the canvas stay in the decoder between calls, so a
 * group builds on what the earlier ones drew.
 */
#include "graphics/images/gif.h"

#include <algorithm>

#include "graphics/images/image.h"

namespace parlen {
namespace {

constexpr uint8_t kExtension = 0x21;
constexpr uint8_t kFrame = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kGraphicControl = 0xF9;
constexpr uint32_t kShortestDelay = 100;

struct [[gnu::packed]] Flags {
  uint8_t table_size : 3, : 3, interlaced : 1, has_table : 1;
};

struct [[gnu::packed]] ScreenDescriptor {
  char signature[6];
  uint16_t width;
  uint16_t height;
  Flags flags;
  uint8_t background;
  uint8_t aspect_ratio;
};
static_assert(sizeof(ScreenDescriptor) == 13);

struct [[gnu::packed]] FrameDescriptor {
  uint16_t left;
  uint16_t top;
  uint16_t width;
  uint16_t height;
  Flags flags;
};

struct [[gnu::packed]] GraphicControl {
  uint8_t size;
  uint8_t has_transparency : 1;
  uint16_t hundredths;
  uint8_t transparent_index;
  uint8_t terminator;
};
static_assert(sizeof(GraphicControl) == 6);

std::optional<ByteView> ReadColorTable(ByteReader& in, Flags flags, ByteView otherwise) {
  // The field gives 2 to 256 entries of three bytes: a value of 7 means 256 entries, so 768 bytes.
  // Nothing comes back when the file is too short for them, while a missing table gives
  // `otherwise`.
  return flags.has_table ? in.Take(3 * (size_t{2} << flags.table_size)) : otherwise;
}

bool ForEachSubBlock(ByteReader& in, auto visit) {
  while (const auto size = in.Read<uint8_t>()) {
    if (*size == 0) return true;
    const auto block = in.Take(*size);
    if (!block) break;
    visit(*block);
  }
  return false;
}

// Codes run across the borders of sub-blocks, so the data is made contiguous first. A copy of the
// reader measures it; the second walk covers the same bytes and leaves `in` behind the terminator.
Result<Buffer<>> JoinSubBlocks(ByteReader& in) {
  size_t size = 0;
  ByteReader ahead = in;
  if (!ForEachSubBlock(ahead, [&](ByteView block) { size += block.size(); })) {
    return Error{EFI_UNSUPPORTED};
  }
  auto joined = Buffer<>::AllocateUninitialized(size);
  if (!joined) return Error{EFI_OUT_OF_RESOURCES};
  MutableByteView room = joined->bytes();
  ForEachSubBlock(in, [&](ByteView block) { room = room.subspan(CopyBytes(room, block)); });
  return std::move(*joined);
}

constexpr int kLongestCode = 12;
constexpr uint32_t kCodeCount = 1 << kLongestCode;

// Every string of the table has been put out before, so it is kept as its place in the output.
struct Occurrence {
  uint32_t start;
  uint32_t length;
};

// `out` needs room for `count` indexes, a longest string and the slack of a match.
bool UnpackLzw(ByteView codes, int index_bits, Occurrence* strings, uint8_t* out, uint32_t count) {
  const uint32_t clear = 1 << index_bits;
  const uint32_t first_free = clear + 2;
  LowBitsReader in(codes);
  int width = index_bits + 1;
  uint32_t next_free = first_free;
  Occurrence previous{};
  for (uint32_t at = 0; at < count && !in.overran();) {
    const uint32_t code = in.Read(width);
    if (code == clear) {
      width = index_bits + 1;
      next_free = first_free;
      previous = {};
      continue;
    }
    // The new string is the previous one and the first index of this one, which follows it.
    if (previous.length != 0 && next_free < kCodeCount) {
      // `previous` ends at `at`, so the index written next completes this string. Adding it before
      // the look-up also covers a code that names the string being made: after a lone 5 at place
      // 0, code `first_free` is {0, 2}, and the copy from distance 1 gives 5 5.
      strings[next_free++] = {previous.start, previous.length + 1};
      // The entry just added decides the width of the next code. With 2 index bits the free codes
      // start at 6 and the width at 3; adding 7 makes `next_free` 8, so 4 bits follow. A full
      // table stays at 12 bits until a clear code.
      if (next_free == 1U << width && width < kLongestCode) ++width;
    }
    if (code < clear && code <= UINT8_MAX) {
      out[at] = code;
      previous = {at, 1};
    } else if (code >= first_free && code < next_free) {
      CopyMatch(out + at, at - strings[code].start, strings[code].length);
      previous = {at, strings[code].length};
    } else {
      return false;  // An end code here comes too early.
    }
    at += previous.length;
  }
  return !in.overran();
}

Result<Buffer<>> ReadIndexes(ByteReader& in, const FrameDescriptor& frame) {
  const uint32_t count = uint32_t{frame.width} * frame.height;
  const uint8_t index_bits = in.Read<uint8_t>().value_or(0);
  if (index_bits < 2 || index_bits > 9) return Error{EFI_UNSUPPORTED};
  // An empty frame passes whatever its sides are, and its data is still read past.
  if (const EFI_STATUS status = CheckImageSize(frame.width, frame.height);
      count && Failed(status)) {
    return Error{status};
  }
  const auto codes = JoinSubBlocks(in);
  if (!codes) return codes.error();
  auto strings = Buffer<Occurrence>::AllocateUninitialized(kCodeCount);
  // The last string may run past `count`, by less than the code count, and CopyMatch may write its
  // slack behind that.
  auto indexes = Buffer<>::AllocateUninitialized(count + kCodeCount + kMatchSlack);
  if (!strings || !indexes) return Error{EFI_OUT_OF_RESOURCES};
  if (!UnpackLzw(codes->bytes(), index_bits, strings->data(), indexes->data(), count)) {
    return Error{EFI_UNSUPPORTED};
  }
  return std::move(*indexes);
}

struct RowPass {
  int first;
  int step;
};

constexpr RowPass kInOrder[] = {{0, 1}};
// Interlaced rows come in four passes: with a height of 10, rows 0 and 8, then 4, then 2 and 6,
// then the odd ones.
constexpr RowPass kInterlaced[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};

}  // namespace

Result<GifDecoder> GifDecoder::Open(ByteView file) {
  ByteReader in(file);
  const auto screen = in.Read<ScreenDescriptor>();
  const auto colors = screen ? ReadColorTable(in, screen->flags, {}) : std::nullopt;
  if (DetectImageFormat(file) != ImageFormat::kGif || !colors) return Error{EFI_UNSUPPORTED};
  Result<Image> canvas = AllocateDecodedImage(screen->width, screen->height);
  if (!canvas) return canvas.error();
  GifDecoder decoder(std::move(*canvas), *colors, in.Rest());
  EFI_STATUS status = decoder.AdvanceGifFrame();
  // A first group that ends with a delay is followed by the second. If that finds only the
  // trailer, the delay returns to 0 and the picture counts as still.
  if (!Failed(status) && decoder.delay() != 0) status = decoder.AdvanceGifFrame();
  if (Failed(status)) return Error{status};
  return decoder;
}

EFI_STATUS GifDecoder::AdvanceGifFrame() {
  delay_ = 0;
  GraphicControl control{};
  for (;;) {
    // A file that ends between two blocks has lost no more than its trailer.
    const uint8_t block = in_.Read<uint8_t>().value_or(kTrailer);
    if (block == kTrailer) {
      // The next call starts at the first block again, with the canvas left as it is. `drawn_`
      // refuses a file that has no frame at all.
      in_ = ByteReader(blocks_);
      return drawn_ ? EFI_SUCCESS : EFI_UNSUPPORTED;
    }
    if (block == kFrame) {
      const EFI_STATUS status = DecodeGifFrame(
          control.has_transparency ? std::optional(control.transparent_index) : std::nullopt);
      if (Failed(status)) return status;
      if (control.hundredths != 0) break;
      // A graphic control holds for one frame alone.
      control = {};
      continue;
    }
    if (block != kExtension) return EFI_UNSUPPORTED;
    if (in_.Read<uint8_t>() == kGraphicControl) {
      const auto read = in_.Read<GraphicControl>();
      if (!read) return EFI_UNSUPPORTED;
      control = *read;
    } else if (!ForEachSubBlock(in_, [](ByteView) {})) {
      return EFI_UNSUPPORTED;
    }
  }
  // Hundredths become milliseconds, at least 100: 3 gives 100, and 25 gives 250.
  delay_ = std::max(control.hundredths * 10U, kShortestDelay);
  return EFI_SUCCESS;
}

EFI_STATUS GifDecoder::DecodeGifFrame(std::optional<uint8_t> transparent) {
  const auto frame = in_.Read<FrameDescriptor>();
  const auto colors = frame ? ReadColorTable(in_, frame->flags, global_colors_) : std::nullopt;
  if (!colors || colors->empty()) return EFI_UNSUPPORTED;
  const auto indexes = ReadIndexes(in_, *frame);
  if (!indexes) return indexes.status();

  const Palette palette = ReadRgbPalette(*colors);
  const int skipped = transparent ? *transparent : -1;
  const Surface area =
      canvas_.surface().Crop({frame->left, frame->top, frame->width, frame->height});
  const uint8_t* row = indexes->data();
  for (const RowPass pass :
       frame->flags.interlaced ? std::span<const RowPass>(kInterlaced) : kInOrder) {
    for (int y = pass.first; y < frame->height; y += pass.step, row += frame->width) {
      // Rows cut off by the canvas still have indexes, which the loop's step passes over.
      if (y >= area.height()) continue;
      const std::span<Color> out = area.Row(y);
      for (size_t x = 0; x < out.size(); ++x) {
        if (row[x] != skipped) out[x] = palette[row[x]];
      }
    }
  }
  drawn_ = true;
  return EFI_SUCCESS;
}

Result<Image> DecodeGif(ByteView file) {
  auto decoder = GifDecoder::Open(file);
  if (!decoder) return decoder.error();
  return std::move(decoder->canvas());
}

}  // namespace parlen
