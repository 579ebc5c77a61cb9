// The blur behind a popup, over one copy of the canvas.
#include <cstring>

#include "benchmarks/benchmark.h"
#include "graphics/effects.h"
#include "tests/graphics/pictures.h"

// Times BoxBlur on one noise canvas, handed to it again on every call, against a memcpy of that
// canvas.
int main() {
  using namespace parlen;
  constexpr Size kCanvas{1024, 768};
  Image canvas = Noise(kCanvas, 1);
  Image copy = Filled(kCanvas, 0);
  const double ratio =
      benchmark::Ratio([&] { BoxBlur(canvas, {5, 5}); },
                       [&] {
                         // One block of width times height pixels is the whole picture only while
                         // its rows lie without gaps.
                         std::memcpy(copy.surface().pixels(), canvas.surface().pixels(),
                                     sizeof(Color) * kCanvas.width * kCanvas.height);
                         benchmark::Keep(copy);
                       });
  benchmark::Report("blur", ratio, 20, "the 5 x 5 blur of 1024 x 768 pixels, over one memcpy");
}
