// The earlier boot phase's HOB list: its lengths are taken from the list itself, so the walk must
// end inside the bytes, and on any length, even one of 0.
#include <cstdlib>
#include <cstring>

#include "tools/flash/flash_hobs.h"

using namespace parlen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of its own, so that the sanitizer sees a read past the end.
  Bytes list(data, data + size);
  (void)FindFlashImageHob(list);
  // The same with a boot mode that asks for the walk.
  if (list.size() >= 16) {
    const uint32_t recovery = kBootModeRecovery;
    std::memcpy(list.data() + 12, &recovery, sizeof(recovery));
    (void)FindFlashImageHob(list);
  }
  return 0;
}
