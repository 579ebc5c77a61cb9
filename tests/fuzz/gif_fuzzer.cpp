/*
 * Opens the input as a GIF and advances it up to six times, stopping at the first failure.
 */
#include "graphics/images/gif.h"
#include "tests/fuzz/small_heap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int kGroups = 6;
  auto decoder = parlen::GifDecoder::Open({data, size});
  for (int group = 0; decoder && group < kGroups; ++group) {
    if (parlen::Failed(decoder->AdvanceGifFrame())) break;
  }
  return 0;
}
