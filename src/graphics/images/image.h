// Recognises an image file by its first bytes and decodes it. No file is taken on trust.
#pragma once

#include <cstdint>

#include "graphics/surface.h"
#include "platform/bytes.h"
#include "platform/result.h"

namespace parlen {

enum class ImageFormat : uint8_t { kGif = 1, kJpeg = 2, kPcx = 3, kPng = 4, kOther = 6 };

// A BMP file is kOther.
ImageFormat DetectImageFormat(ByteView file);

// GIF, JPEG, PCX and PNG; EFI_UNSUPPORTED for anything else.
Result<Image> DecodeImage(ByteView file);
// Those, and BMP.
Result<Image> DecodeAnyImage(ByteView file);

// Each gives the whole picture or none: EFI_OUT_OF_RESOURCES when memory is short, and for a file
// that is damaged or of another variant EFI_UNSUPPORTED (EFI_ABORTED for PNG).
Result<Image> DecodeBmp(ByteView file);
Result<Image> DecodeGif(ByteView file);  // Of an animation, the picture that it starts with.
Result<Image> DecodeJpeg(ByteView file);
Result<Image> DecodePcx(ByteView file);
Result<Image> DecodePng(ByteView file);  // With per-pixel alpha.

}  // namespace parlen
