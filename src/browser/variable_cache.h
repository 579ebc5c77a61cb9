// The working copies of the setup variables, which questions show and edit until they are saved.
//
// At the user access level no operation here changes the administrator password or SystemAccess.
#pragma once

#include <cstddef>
#include <optional>

#include "boot/boot_entries.h"
#include "platform/bytes.h"
#include "platform/result.h"
#include "platform/variable_index.h"
#include "uefi/types.h"

namespace parlen {

// Rebuilds the current values from storage. Once the defaults are built, a variable that storage
// does not have starts from its standard default.
EFI_STATUS LoadVariableCache();
bool IsVariableCacheLoaded();
void FreeVariableCache();

// Reads one variable from storage again, dropping its edits.
void RefreshCacheEntry(VariableIndex index);

// The value in storage; EFI_NOT_FOUND when there is none.
Result<Bytes> GetSetupVariable(VariableIndex index);
// Writes the whole variable to storage, unless it is read-only, and refreshes its working copy.
EFI_STATUS SetSetupVariable(VariableIndex index, ByteView data);

// These are empty when there is no value.
Bytes GetCachedVariable(VariableIndex index);
Bytes GetVariableByIndex(VariableIndex index);  // the working copy, else the stored value
CachedOrders GetCachedOrders();

// Fills `region` from the working copy, with zeros past its end and on failure. The language reads
// as its position in the language table.
EFI_STATUS GetVariableRegion(VariableIndex index, size_t offset, MutableByteView region);

template <typename T>
std::optional<T> GetVariableValue(VariableIndex index, size_t offset = 0) {
  uint8_t bytes[sizeof(T)];
  if (Failed(GetVariableRegion(index, offset, bytes))) return std::nullopt;
  return Load<T>(bytes, 0);
}

// An edit: writes into the working copy and marks changes as pending. The language takes a position
// in the language table and is stored at once. In the boot, driver and legacy orders one entry is
// written, and the others make room for it.
EFI_STATUS SetVariableRegion(VariableIndex index, size_t offset, ByteView data);

// The plain write behind SetVariableRegion, without its special cases. The copy grows as needed.
EFI_STATUS CopyVariableRegion(VariableIndex index, size_t offset, ByteView data);
// Replaces the working copy whole, without marking changes as pending.
EFI_STATUS ReplaceCachedVariable(VariableIndex index, ByteView data);

// What became of a variable since it was last read from storage.
struct CacheHistory {
  Bytes loaded;  // the working copy as it was then
  bool edited = false;
  // Nobody else has written the variable since, and what we read was all of it.
  bool storage_untouched = false;
  Bytes stored;  // what storage holds now
};
CacheHistory GetCacheHistory(VariableIndex index);

}  // namespace parlen
