// Downloaded archives: the first member is exactly what the local header announces, or nothing.
#include <cstdlib>
#include <cstring>

#include "tools/net/firmware_download.h"

using namespace parlen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto member = UnzipFirstMember(ByteView(data, size));
  if (!member) return 0;
  uint32_t announced = 0;
  if (size < 30) std::abort();
  std::memcpy(&announced, data + 22, sizeof(announced));
  if (member->size() != announced) std::abort();
  return 0;
}
