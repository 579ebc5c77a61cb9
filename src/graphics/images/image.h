// Recognises an image file by its first bytes and decodes it. No file is taken on trust.
#pragma once

#include <cstdint>

#include "graphics/surface.h"
#include "platform/bytes.h"
#include "uefi/types.h"

namespace parlen {

enum class ImageFormat : uint8_t { kGif = 1, kJpeg = 2, kPcx = 3, kPng = 4, kOther = 6 };

struct DecodedImage {
  EFI_STATUS status = EFI_SUCCESS;
  Image image = {};       // Empty on failure. That of a PNG file has per-pixel alpha.
  bool animated = false;  // A GIF file that goes on to further frames.
};

// A BMP file is kOther.
ImageFormat DetectImageFormat(ByteView file);

// GIF, JPEG, PCX and PNG; EFI_UNSUPPORTED for anything else.
DecodedImage DecodeImage(ByteView file);

DecodedImage DecodeBmp(ByteView file);

}  // namespace parlen
