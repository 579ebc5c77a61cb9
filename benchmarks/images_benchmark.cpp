// The image decoders against the usual libraries, on a full-HD photograph and a flat picture.

#include <stb/stb_image.h>

#include "benchmarks/benchmark.h"
#include "graphics/images/image.h"
#include "tests/support/image_codecs.h"

namespace parlen::benchmark {
namespace {

// Encodes two pictures in each format, then times DecodeImage against a library on the same file
// bytes. WorstRatio keeps the higher ratio of the two pictures, so a decoder can't hide a slow
// case behind a fast one.
constexpr Size kSize{1920, 1080};

Bytes FlatPicture() {
  Bytes rgb;
  for (int y = 0; y < kSize.height; ++y) {
    for (int x = 0; x < kSize.width; ++x) {
      // Numbers the patches in rows of seven, from 0 to 41. Pixel (650, 450) lies in patch 2 + 14
      // = 16.
      const int patch = x / 300 + y / 200 * 7;
      rgb.insert(rgb.end(), {uint8_t(patch * 37), uint8_t(patch * 5), uint8_t(200 - patch)});
    }
  }
  return rgb;
}

Bytes EncodeGreenAsGif(const Bytes& rgb) {
  test::GifFrame frame{Rect::At({}, kSize), {}};
  // Green is the second of each pixel's three bytes, and its value serves directly as the palette
  // index.
  for (size_t i = 1; i < rgb.size(); i += 3) frame.indexes.push_back(rgb[i]);
  return test::EncodeGif(kSize, {frame});
}

bool DecodeWithStb(ByteView file) {
  int width = 0;
  int height = 0;
  // On failure stb_image returns null, which its free accepts, and leaves the width at 0.
  stbi_image_free(stbi_load_from_memory(file.data(), file.size(), &width, &height, nullptr, 4));
  return width != 0;
}

double WorstRatio(auto encode, auto yardstick) {
  // Built once for each pair of argument types, since the auto parameters make this function a
  // template.
  static const Bytes pictures[] = {test::PhotographLike(kSize), FlatPicture()};
  double worst = 0;
  for (const Bytes& picture : pictures) {
    const Bytes file = encode(picture);
    // A file that fails to decode must not be timed as a quick success.
    if (!DecodeImage(file)) std::abort();
    worst =
        std::max(worst, Ratio([&] { Keep(DecodeImage(file)); }, [&] { Keep(yardstick(file)); }));
  }
  return worst;
}

void Run() {
  const auto png = [](const Bytes& rgb) { return test::EncodePng(kSize, rgb, {.color_type = 2}); };
  const auto jpeg = [](const Bytes& rgb) { return test::EncodeJpeg(kSize, rgb); };
  Report("png", WorstRatio(png, test::DecodeWithLibpng), 1, "over libpng");
  Report("gif", WorstRatio(EncodeGreenAsGif, test::DecodeWithGiflib), 1, "over giflib");
  char remark[64];
  // The ratio to libjpeg-turbo is only shown in the remark. The limit applies to the one over
  // stb_image.
  std::snprintf(remark, sizeof remark, "over stb_image; %.2f over libjpeg-turbo",
                WorstRatio(jpeg, test::DecodeWithLibjpeg));
  Report("jpeg", WorstRatio(jpeg, DecodeWithStb), 1.25, remark);
}

}  // namespace
}  // namespace parlen::benchmark

int main() { parlen::benchmark::Run(); }
