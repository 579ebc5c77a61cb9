/*
 * Decodes PNG files into images with alpha. DecodePng walks the chunks, keeps the header, palette
 * and transparency, and joins the IDAT data into one stream; PixelFormat::From then accepts or
 * refuses the combination of colour type, depth and transparency. DecodePixels inflates the stream
 * pass by pass, and DecodePass reads each row with its filter byte, unfilters it and lets the
 * format convert it. The passes share one Inflater, so they must run in the order in which the
 * stream holds them.
 */
#include <algorithm>
#include <bit>
#include <string_view>

#include "graphics/images/image.h"
#include "graphics/images/inflate.h"
#include "graphics/images/png_filter.h"

namespace parlen {
namespace {

constexpr size_t kSignatureSize = 8;
constexpr size_t kChecksumSize = 4;

enum class ColorType : uint8_t { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };

struct [[gnu::packed]] ChunkHead {
  BigEndian<uint32_t> length;
  char type[4];
};

struct [[gnu::packed]] Header {
  BigEndian<uint32_t> width;
  BigEndian<uint32_t> height;
  uint8_t depth;
  ColorType color_type;
  uint8_t compression;
  uint8_t filter;
  uint8_t interlace;
};
static_assert(sizeof(Header) == 13);

using RgbKey = std::array<BigEndian<uint16_t>, 3>;

// False when the file ends before its closing chunk.
bool ForEachChunk(ByteView file, auto visit) {
  ByteReader in(Slice(file, kSignatureSize));
  while (const auto head = in.Read<ChunkHead>()) {
    const std::string_view type(head->type, sizeof head->type);
    if (type == "IEND") return true;
    const auto data = in.Take(head->length);
    if (!data || !in.Skip(kChecksumSize)) break;
    visit(type, *data);
  }
  return false;
}

// Turns rows of samples into pixels.
class PixelFormat {
 public:
  static std::optional<PixelFormat> From(const Header& header, ByteView palette,
                                         std::optional<ByteView> transparency) {
    PixelFormat format(header);
    switch (header.color_type) {
      case ColorType::kGrey:
        // The depth test must come first, since UseGreys shifts by the depth and indexes the
        // palette with the result.
        if (!format.HasDepth(1, 8) || !format.UseGreys(transparency)) return std::nullopt;
        return format;
      case ColorType::kPalette:
        if (!format.HasDepth(4, 8) || palette.empty()) return std::nullopt;
        format.UsePalette(palette, transparency.value_or(ByteView()));
        return format;
      case ColorType::kRgb:
        format.channels_ = 3;
        if (transparency) format.key_ = Load<RgbKey>(*transparency);
        // The key is also empty when the transparency data is too short for three 16-bit values,
        // and the image is then refused.
        if (!format.HasDepth(8, 16) || (transparency && !format.key_)) return std::nullopt;
        return format;
      case ColorType::kGreyAlpha:
      case ColorType::kRgba:
        format.channels_ = header.color_type == ColorType::kRgba ? 4 : 2;
        if (header.depth != 8 || transparency) return std::nullopt;
        return format;
    }
    // The colour type comes straight from the file, so values without an enumerator, such as 1 or
    // 5, end up here.
    return std::nullopt;
  }

  // Rounds up to whole bytes: 5 samples of 4 bits take 3. DecodePass also asks for a width of 1 to
  // get the filter's pixel size, which is thus at least one byte.
  size_t RowSize(size_t width) const { return (width * channels_ * depth_ + 7) / 8; }

  // Fills every `step`-th pixel of `out`.
  void Convert(const uint8_t* row, std::span<Color> out, size_t step) const {
    const auto each = [=](auto pixel) {
      for (size_t x = 0, i = 0; x < out.size(); x += step, ++i) out[x] = pixel(i);
    };
    // Reads four samples, whatever the pixel has.
    const auto rgba = [row](size_t at) {
      uint32_t samples = 0;
      // On a little-endian machine the bytes R, G, B, A load as ABGR; the swap makes that RGBA and
      // the rotation ARGB. With three channels the fourth byte lies beyond the pixel, and behind
      // the last pixel it is part of the row's slack.
      std::memcpy(&samples, row + at, sizeof samples);
      return std::rotr(__builtin_bswap32(samples), 8);
    };
    if (channels_ == 1) {
      each([&](size_t i) { return palette_[PackedSample(row, i, depth_)]; });
    } else if (channels_ == 2) {
      each([=](size_t i) { return WithAlpha(row[2 * i] * Rgb(1, 1, 1), row[2 * i + 1]); });
    } else if (channels_ == 4) {
      each([=](size_t i) { return rgba(4 * i); });
    } else if (depth_ == 8 && !key_) {
      each([=](size_t i) { return rgba(3 * i) | WithAlpha(0, kOpaque); });
    } else {
      // Pixels take 3 or 6 whole bytes here, so RowSize(i) is the offset of pixel i.
      each([&](size_t i) { return KeyedOrDeepPixel(row + RowSize(i)); });
    }
  }

 private:
  explicit PixelFormat(const Header& header) : depth_(header.depth) {}

  bool HasDepth(int one, int other) const { return depth_ == one || depth_ == other; }

  bool UseGreys(std::optional<ByteView> transparency) {
    const int white = (1 << depth_) - 1;
    for (int grey = 0; grey <= white; ++grey) {
      palette_[grey] = WithAlpha(grey * UINT8_MAX / white * Rgb(1, 1, 1), kOpaque);
    }
    if (!transparency) return true;
    const auto key = Load<BigEndian<uint16_t>>(*transparency);
    // A key above white matches no sample and is ignored. Otherwise that grey loses its alpha and
    // keeps its colour.
    if (key && *key <= white) palette_[*key] &= kColorMask;
    return key.has_value();
  }

  void UsePalette(ByteView entries, ByteView alphas) {
    palette_ = ReadRgbPalette(entries, kOpaque);
    // Entries without an alpha stay opaque, and surplus alphas are dropped.
    for (size_t i = 0; i < std::min({alphas.size(), entries.size() / 3, palette_.size()}); ++i) {
      palette_[i] = WithAlpha(palette_[i], alphas[i]);
    }
  }

  Color KeyedOrDeepPixel(const uint8_t* samples) const {
    Color color = 0;
    bool is_key = key_.has_value();
    for (size_t channel = 0; channel < 3; ++channel, samples += depth_ / 8) {
      color = color << 8 | samples[0];
      // The key is compared with the full sample, although only the high byte reaches the colour:
      // 0x1234 and 0x1235 look alike, but only one of them can be the key.
      const int sample = depth_ == 8 ? samples[0] : samples[0] << 8 | samples[1];
      is_key = is_key && sample == (*key_)[channel];
    }
    return WithAlpha(color, is_key ? 0 : kOpaque);
  }

  int depth_;
  int channels_ = 1;
  Palette palette_{};  // Also for greys.
  std::optional<RgbKey> key_;
};

// The pixels that one pass delivers.
struct Pass {
  Point first;
  Point step;
};

constexpr Pass kWholeImage[] = {{{0, 0}, {1, 1}}};
constexpr Pass kAdam7[] = {{{0, 0}, {8, 8}}, {{4, 0}, {8, 8}}, {{0, 4}, {4, 8}}, {{2, 0}, {4, 4}},
                           {{0, 2}, {2, 4}}, {{1, 0}, {2, 2}}, {{0, 1}, {1, 2}}};

EFI_STATUS DecodePass(Inflater& in, const PixelFormat& format, Pass pass, Surface image) {
  // An image 4 pixels wide has no column for the second Adam7 pass. Nothing may be read for such a
  // pass, not even filter bytes.
  if (pass.first.x >= image.width()) return EFI_SUCCESS;
  // Rounds the number of pixels up: width 10, first column 4 and step 8 give 5 / 8 + 1 = 1.
  const size_t size = format.RowSize((image.width() - pass.first.x - 1) / pass.step.x + 1);
  const size_t pitch = size + kPngRowSlack;
  // The filters take the row above the first one of a pass as zeros, so each pass needs a zeroed
  // buffer of its own.
  auto rows = Buffer<>::Allocate(3 * pitch);
  if (!rows) return EFI_OUT_OF_RESOURCES;
  uint8_t* const filtered = rows->data();
  uint8_t* current = filtered + pitch;
  uint8_t* above = current + pitch;
  for (int y = pass.first.y; y < image.height(); y += pass.step.y) {
    uint8_t filter = 0;
    if (!in.Read(MutableBytesOf(filter)) || !in.Read({filtered, size}) ||
        !UnfilterPngRow(filter, {filtered, above, current, size, format.RowSize(1)})) {
      return EFI_ABORTED;
    }
    format.Convert(current, image.Row(y).subspan(pass.first.x), pass.step.x);
    // The finished row becomes the one above, and the older row is free to be overwritten.
    std::swap(current, above);
  }
  return EFI_SUCCESS;
}

Result<Image> DecodePixels(const Header& header, const PixelFormat& format, ByteView stream) {
  auto in = Inflater::Open(stream);
  if (!in) return in.error();
  Result<Image> image = AllocateDecodedImage(header.width, header.height);
  // A size that the allocation refuses is reported with the same status as a malformed file; other
  // errors pass through.
  if (!image) return image.status() == EFI_UNSUPPORTED ? Error{EFI_ABORTED} : image.error();
  for (const Pass& pass : header.interlace ? std::span<const Pass>(kAdam7) : kWholeImage) {
    if (const EFI_STATUS status = DecodePass(*in, format, pass, *image); Failed(status)) {
      return Error{status};
    }
  }
  // The stream must be used up once all the passes have their rows.
  if (!in->IsAtEnd()) return Error{EFI_ABORTED};
  image->per_pixel_alpha = true;
  return image;
}

}  // namespace

Result<Image> DecodePng(ByteView file) {
  std::optional<Header> header;
  ByteView palette;
  std::optional<ByteView> transparency;
  // The IDAT chunks are separate parts of the file, so a buffer of the file's size has room for
  // all their data joined together.
  auto stream = Buffer<>::AllocateUninitialized(file.size());
  if (!stream) return Error{EFI_OUT_OF_RESOURCES};
  size_t stream_size = 0;
  const bool whole = ForEachChunk(file, [&](std::string_view type, ByteView data) {
    // An empty tRNS chunk thus does not count as transparency. When IHDR, PLTE or tRNS is
    // repeated, the last one wins.
    if (data.empty()) return;
    if (type == "IHDR" && data.size() >= sizeof(Header)) header = Load<Header>(data);
    if (type == "PLTE") palette = data;
    if (type == "tRNS") transparency = data;
    if (type == "IDAT") stream_size += CopyBytes(stream->bytes().subspan(stream_size), data);
  });
  if (DetectImageFormat(file) != ImageFormat::kPng || !whole || !header || header->interlace > 1 ||
      palette.size() % 3 != 0) {
    return Error{EFI_ABORTED};
  }
  const auto format = PixelFormat::From(*header, palette, transparency);
  if (!format) return Error{EFI_ABORTED};
  return DecodePixels(*header, *format, stream->bytes().first(stream_size));
}

}  // namespace parlen
