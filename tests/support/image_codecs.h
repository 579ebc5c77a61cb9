// Image files made, and read back, by independent libraries.
#pragma once

#include <optional>
#include <vector>

#include "graphics/color.h"
#include "graphics/geometry.h"
#include "platform/bytes.h"

namespace parlen::test {

struct PngOptions {
  int color_type;
  int depth = 8;
  bool interlaced = false;
  bool transparency = false;  // A key equal to the first pixel, or an alpha for each entry.
  int filters = 0xF8;         // libpng's mask; this is all five.
  int level = 6;
  int strategy = 1;
};

// `samples` are the rows as the file holds them, without filter bytes; more do no harm.
Bytes EncodePng(Size size, ByteView samples, const PngOptions& options);
std::vector<Color> DecodeWithLibpng(ByteView file);

struct JpegOptions {
  Size luminance_blocks = {2, 2};
  int restart_interval = 0;
  int quality = 85;
  bool optimised = false;
  bool progressive = false;
  bool grey = false;
  bool one_scan_a_component = false;  // Still sequential.
};

Bytes EncodeJpeg(Size size, ByteView rgb, const JpegOptions& options = {});
// Without smoothing the chrominance.
std::vector<Color> DecodeWithLibjpeg(ByteView file);

struct GifFrame {
  Rect area;
  Bytes indexes;
  int hundredths = 0;
  std::optional<uint8_t> transparent = {};
  bool interlaced = false;
};

// The colour that EncodeGif gives to an index.
constexpr Color GifColor(uint8_t index) { return Rgb(index, 255 - index, index * 7 & 0xFF); }

Bytes EncodeGif(Size size, const std::vector<GifFrame>& frames, int colors = 256);
// All frames over one another.
std::vector<Color> DecodeWithGiflib(ByteView file);

// Red, green and blue bytes: soft shapes with grain, which compress as a photograph does.
Bytes PhotographLike(Size size);

}  // namespace parlen::test
