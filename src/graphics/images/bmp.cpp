/*
 * Decodes an uncompressed BMP file: checks the header and that all rows are present, copies the
 * palette, then turns the bottom-up rows into a top-down image.
 */
#include "graphics/images/bmp.h"

#include "graphics/images/decoding.h"
#include "graphics/images/image.h"

namespace parlen {

Result<Image> DecodeBmp(ByteView file) {
  const auto header = Load<BmpHeader>(file);
  if (!header || header->signature != BmpHeader::kSignature || header->compression != 0 ||
      header->info_size < BmpHeader::kInfoSize) {
    return Error{EFI_UNSUPPORTED};
  }
  const int depth = header->depth;
  // Rows are padded to four bytes: 5 pixels of 24 bits take 15 bytes, stored as 16.
  const uint64_t pitch = BmpRowSize(header->width, depth);
  const ByteView rows = Slice(file, header->pixel_offset);
  const bool known_depth = depth == 1 || depth == 4 || depth == 8 || depth == 24 || depth == 32;
  // Dividing avoids the overflow that pitch times height could cause. A negative height, which
  // marks top-down rows, reads as a huge unsigned number and is refused for its size.
  if (!known_depth || pitch == 0 || rows.size() / pitch < header->height) {
    return Error{EFI_UNSUPPORTED};
  }
  Result<Image> image = AllocateDecodedImage(header->width, header->height);
  if (!image) return image;

  // The palette lies between the header and the rows, and may be shorter than the depth allows.
  Palette palette{};
  // The offset lies inside the file by now, since a height of zero was refused and at least one
  // row was found behind it.
  CopyBytes(MutableBytesOf(palette), Slice(file.first(header->pixel_offset),
                                           offsetof(BmpHeader, info_size) + header->info_size));
  for (int y = 0; y < image->height(); ++y) {
    const uint8_t* row = &rows[(image->height() - 1 - y) * pitch];
    const std::span<Color> out = image->surface().Row(y);
    for (size_t x = 0; x < out.size(); ++x) {
      const uint8_t* pixel = row + x * depth / 8;
      out[x] = depth > 8 ? Rgb(pixel[2], pixel[1], pixel[0])
                         : palette[PackedSample(row, x, depth)] & kColorMask;
    }
  }
  return image;
}

}  // namespace parlen
