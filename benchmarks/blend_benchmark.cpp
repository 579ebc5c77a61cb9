// A per-pixel-alpha blit of a whole canvas, over pixman's OVER.
#include <pixman.h>

#include "benchmarks/benchmark.h"
#include "graphics/blend.h"
#include "tests/graphics/pictures.h"

// Times BlitAlphaImage and pixman's composite on the same two noise images. Both write to one
// canvas, so each pass blends over what the pass before it left there.
int main() {
  using namespace parlen;
  constexpr Size kCanvas{1024, 768};
  Image source = Noise(kCanvas, 1);
  Image canvas = Noise(kCanvas, 2);
  const auto wrap = [](Surface surface) {
    // pixman wraps the pixels without copying them, so both images must outlive their wrappers. It
    // takes the stride in bytes, while pitch() counts pixels.
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, surface.width(), surface.height(),
                                    surface.pixels(), surface.pitch() * sizeof(Color));
  };
  pixman_image_t* over = wrap(source);
  pixman_image_t* under = wrap(canvas);
  const double ratio =
      benchmark::Ratio([&] { BlitAlphaImage(canvas, {}, source, /*per_pixel_alpha=*/true); },
                       [&] {
                         pixman_image_composite32(PIXMAN_OP_OVER, over, nullptr, under, 0, 0, 0, 0,
                                                  0, 0, kCanvas.width, kCanvas.height);
                       });
  benchmark::Report("blend", ratio, 1.25, "a 1024 x 768 alpha blit, over pixman's OVER");
  pixman_image_unref(over);
  pixman_image_unref(under);
}
