// Replies of the update-information server: what is taken must lie inside its room and must
// not carry bytes that would change a request.
#include <algorithm>
#include <cstdlib>

#include "tools/net/update_query.h"

using namespace parlen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  for (const ReleaseKind kind : {ReleaseKind::kNormal, ReleaseKind::kChina}) {
    const auto entry = ParseBiosEntry(reply, kind);
    if (!entry) continue;
    if (entry->version.size() >= kVersionTextRoom || entry->path.size() >= kServerPathRoom ||
        std::ranges::any_of(entry->path, [](char c) { return uint8_t(c) < 0x20; })) {
      std::abort();
    }
    const auto escaped = EscapeModelForUrl(entry->path);
    if (escaped &&
        (escaped->size() >= kServerPathRoom || escaped->find(' ') != std::string::npos)) {
      std::abort();
    }
  }
  if (const auto description = ParseDescription(reply); description && description->size() > size) {
    std::abort();
  }
  return 0;
}
