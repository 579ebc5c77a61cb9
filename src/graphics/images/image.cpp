/*
 * Picks a decoder by the first bytes of a file. DecodeAnyImage tries BMP first and passes the rest
 * to DecodeImage, which switches on what DetectImageFormat finds.
 */
#include "graphics/images/image.h"

#include <string_view>

#include "graphics/images/bmp.h"

namespace parlen {

ImageFormat DetectImageFormat(ByteView file) {
  // The view carries the length, so a file shorter than a signature simply does not match it.
  const std::string_view head(reinterpret_cast<const char*>(file.data()), file.size());
  if (head.starts_with("GIF87a") || head.starts_with("GIF89a")) return ImageFormat::kGif;
  if (head.starts_with("\xFF\xD8")) return ImageFormat::kJpeg;
  // The maker's mark, any version, and run-length encoding.
  if (head.size() > 2 && head[0] == '\x0A' && head[2] == '\x01') return ImageFormat::kPcx;
  if (head.starts_with("\x89PNG\r\n\x1A\n")) return ImageFormat::kPng;
  return ImageFormat::kOther;
}

Result<Image> DecodeImage(ByteView file) {
  switch (DetectImageFormat(file)) {
    case ImageFormat::kGif:
      return DecodeGif(file);
    case ImageFormat::kJpeg:
      return DecodeJpeg(file);
    case ImageFormat::kPcx:
      return DecodePcx(file);
    case ImageFormat::kPng:
      return DecodePng(file);
    case ImageFormat::kOther:
      break;
  }
  return Error{EFI_UNSUPPORTED};
}

Result<Image> DecodeAnyImage(ByteView file) {
  return IsBmp(file) ? DecodeBmp(file) : DecodeImage(file);
}

}  // namespace parlen
