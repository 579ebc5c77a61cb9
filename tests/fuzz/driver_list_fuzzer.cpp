// The driver server's lists: whatever is taken lies inside the text, and every entry is complete.
#include <cstdlib>

#include "tools/net/driver_lists.h"

using namespace parlen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto kind : {"LAN", "sata"}) {
    if (const auto list = ParseDriverList(kind, text)) {
      for (const auto& entry : *list) {
        if (entry.path.empty() || !entry.os || entry.path.size() > size) std::abort();
      }
    }
  }
  if (const auto list = ParseModelFiles(text, "Alpha")) {
    for (const auto& entry : *list) {
      if (entry.path.empty()) std::abort();
    }
  }
  return 0;
}
