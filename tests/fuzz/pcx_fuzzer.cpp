/*
 * Decodes the input as a PCX picture, with large fallible allocations refused.
 */
#include "graphics/images/image.h"
#include "tests/fuzz/small_heap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)parlen::DecodePcx({data, size});
  return 0;
}
