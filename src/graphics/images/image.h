// Recognises an image file by its first bytes and decodes it. No file is taken on trust.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "graphics/surface.h"
#include "platform/bytes.h"
#include "uefi/types.h"

namespace parlen {

enum class ImageFormat : uint8_t { kGif = 1, kJpeg = 2, kPcx = 3, kPng = 4, kOther = 6 };

// The frames of an animated picture. It does not depend on the bytes that it was decoded from.
class Animation {
 public:
  virtual ~Animation() = default;

  // How long the canvas should show as it is now, in milliseconds. Nothing after a damaged frame.
  virtual std::optional<uint32_t> delay() const = 0;
  // Draws the next frames over the canvas. After the last it starts again with the first.
  virtual void Advance(Surface canvas) = 0;
};

struct DecodedImage {
  EFI_STATUS status = EFI_SUCCESS;
  Image image = {};  // Empty on failure. That of a PNG file has per-pixel alpha.
  std::unique_ptr<Animation> animation = {};  // For a GIF file that goes on to further frames.
};

// A BMP file is kOther.
ImageFormat DetectImageFormat(ByteView file);

// GIF, JPEG, PCX and PNG; EFI_UNSUPPORTED for anything else.
DecodedImage DecodeImage(ByteView file);

DecodedImage DecodeBmp(ByteView file);

}  // namespace parlen
