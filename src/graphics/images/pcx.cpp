/*
 * Decodes single-plane PCX images of 4 or 8 bits per pixel through a palette. DecodePcx checks the
 * header, allocates one line buffer, and has UnpackLine refill it for each row before its samples
 * are mapped to colours. The palette comes from the header at 4 bits and from the last 768 bytes
 * of the file at 8.
 */
#include "graphics/images/decoding.h"
#include "graphics/images/image.h"

namespace parlen {
namespace {

struct [[gnu::packed]] PcxHeader {
  uint8_t maker;
  uint8_t version;
  uint8_t encoding;
  uint8_t depth;
  uint16_t left;
  uint16_t top;
  uint16_t right;
  uint16_t bottom;
  uint16_t resolution[2];
  uint8_t small_palette[48];
  uint8_t reserved;
  uint8_t planes;
  uint16_t bytes_per_line;
  uint8_t filler[60];
};
static_assert(sizeof(PcxHeader) == 128);

constexpr uint8_t kVersion = 5;
constexpr size_t kLargePaletteSize = 768;

// What a run has beyond the end of the line is dropped.
bool UnpackLine(ByteReader& in, MutableByteView line) {
  constexpr uint8_t kRunMark = 0xC0;
  while (!line.empty()) {
    std::optional<uint8_t> value = in.Read<uint8_t>();
    size_t count = 1;
    // An empty optional compares below any value, so the end of the input goes straight to the
    // check below. 0xC5 followed by 0x10 writes 0x10 five times; 0xC0 takes a value and writes
    // nothing.
    if (value >= kRunMark) {
      count = *value - kRunMark;
      value = in.Read<uint8_t>();
    }
    if (!value) return false;
    for (uint8_t& byte : Slice(line, 0, count)) byte = *value;
    line = Slice(line, count);
  }
  return true;
}

}  // namespace

Result<Image> DecodePcx(ByteView file) {
  const auto header = Load<PcxHeader>(file);
  if (DetectImageFormat(file) != ImageFormat::kPcx || !header || header->version != kVersion ||
      header->planes != 1 || (header->depth != 4 && header->depth != 8)) {
    return Error{EFI_UNSUPPORTED};
  }
  // Both edges belong to the image, so 0 to 639 gives 640. The fields are widened to int first,
  // and 0 to 65535 gives 65536 without wrapping.
  const int width = header->right - header->left + 1;
  const int height = header->bottom - header->top + 1;
  const ByteView body = file.subspan(sizeof(PcxHeader));
  const size_t palette_size = header->depth == 8 ? kLargePaletteSize : 0;
  // The pixel loop reads a sample for each x, so a line must hold them all: 5 pixels of 4 bits
  // need 20 bits, and 3 bytes are enough.
  if (width * header->depth > header->bytes_per_line * 8 || body.size() < palette_size) {
    return Error{EFI_UNSUPPORTED};
  }
  Result<Image> image = AllocateDecodedImage(width, height);
  if (!image) return image;
  auto line = Buffer<>::Allocate(header->bytes_per_line);
  if (!line) return Error{EFI_OUT_OF_RESOURCES};

  const Palette palette =
      ReadRgbPalette(palette_size ? body.last(palette_size) : ByteView(header->small_palette));
  // Ends before the trailing palette, so that runs cannot take it for pixels.
  ByteReader in(body.first(body.size() - palette_size));
  for (int y = 0; y < height; ++y) {
    if (!UnpackLine(in, line->bytes())) return Error{EFI_UNSUPPORTED};
    const std::span<Color> out = image->surface().Row(y);
    for (size_t x = 0; x < out.size(); ++x) {
      out[x] = palette[PackedSample(line->data(), x, header->depth)];
    }
  }
  return image;
}

}  // namespace parlen
