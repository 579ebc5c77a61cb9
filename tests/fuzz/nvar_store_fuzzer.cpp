// Default stores: whatever is found must lie inside the store.
#include <cstdlib>

#include "platform/nvar_store.h"

using namespace parlen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ByteView store(data, size);
  // The first entry of the store's own GUID table, so that records can match.
  const auto guid = Load<EFI_GUID>(store, size - sizeof(EFI_GUID)).value_or(EFI_GUID{});
  for (const auto* name : {u"", u"A"}) {
    const auto value = GetNvarVariable(store, name, guid);
    if (value && !Holds(store, value->data() - data, value->size())) std::abort();
  }
  return 0;
}
