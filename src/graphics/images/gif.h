// Draws a GIF file's frames onto one canvas, group by group. A group ends with a frame that has a
// delay.
#pragma once

#include "graphics/images/decoding.h"

namespace parlen {

class GifDecoder {
 public:
  // Draws the picture that the file starts with: its first two groups. `file` must outlive the
  // decoder.
  static Result<GifDecoder> Open(ByteView file);

  // Draws the next group. After the last one the delay is 0, and the first is next again.
  EFI_STATUS AdvanceGifFrame();

  // How long the canvas is to be shown now, in milliseconds. After Open, 0 means a still picture.
  uint32_t delay() const { return delay_; }
  Image& canvas() { return canvas_; }

 private:
  GifDecoder(Image canvas, ByteView global_colors, ByteView blocks)
      : canvas_(std::move(canvas)), global_colors_(global_colors), blocks_(blocks), in_(blocks) {}

  EFI_STATUS DecodeGifFrame(std::optional<uint8_t> transparent);

  Image canvas_;
  ByteView global_colors_;
  ByteView blocks_;
  ByteReader in_;
  uint32_t delay_ = 0;
  bool drawn_ = false;
};

}  // namespace parlen
