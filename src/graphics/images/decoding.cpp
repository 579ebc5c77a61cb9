/*
 * Holds the helpers of the decoders that are too large or too rarely run to be inline: palettes,
 * size limits, image allocation and the bit reader's last bytes.
 */
#include "graphics/images/decoding.h"

namespace parlen {

Palette ReadRgbPalette(ByteView entries, int alpha) {
  Palette palette{};
  for (Color& color : palette) {
    if (entries.size() < 3) break;
    color = WithAlpha(Rgb(entries[0], entries[1], entries[2]), alpha);
    entries = entries.subspan(3);
  }
  return palette;
}

EFI_STATUS CheckImageSize(uint64_t width, uint64_t height) {
  constexpr uint64_t kLongestSide = INT16_MAX;
  constexpr uint64_t kMostPixels = 1 << 25;
  if (width == 0 || height == 0 || width > kLongestSide || height > kLongestSide) {
    return EFI_UNSUPPORTED;
  }
  // Both sides are at most 32767 here, so the product cannot overflow. 8192 by 4096 is exactly the
  // limit and passes.
  return width * height > kMostPixels ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

Result<Image> AllocateDecodedImage(uint64_t width, uint64_t height) {
  if (const EFI_STATUS status = CheckImageSize(width, height); Failed(status)) return Error{status};
  auto image = Image::Allocate({static_cast<int>(width), static_cast<int>(height)}, kBlack);
  if (!image) return Error{EFI_OUT_OF_RESOURCES};
  return std::move(*image);
}

uint64_t LowBitsReader::LastWord(ByteView rest) {
  uint64_t word = 0;
  // Bytes that `rest` lacks stay zero, which gives the reader its zeros past the end.
  CopyBytes(MutableBytesOf(word), rest);
  return word;
}

}  // namespace parlen
