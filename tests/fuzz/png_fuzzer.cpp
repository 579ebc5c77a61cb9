/*
 * Decodes the input as a PNG picture and ignores the result.
 */
#include "graphics/images/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)parlen::DecodePng({data, size});
  return 0;
}
