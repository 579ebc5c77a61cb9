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

constexpr bool IsOrderVariable(VariableIndex index) {
  return index == variable_index::kBootOrder || index == variable_index::kDriverOrder ||
         index == variable_index::kLegacyDevOrder;
}
// For BootOrder and DriverOrder.
inline OptionList& OptionsOfOrder(VariableIndex index) {
  return index == variable_index::kBootOrder ? BootOptions() : DriverOptions();
}
// False for the engine's counters and selectors, which change as the user moves about.
bool IsSettingVariable(VariableIndex index);

// Rebuilds the current values from storage. Once the defaults are built, a variable that storage
// does not have starts from its standard default.
EFI_STATUS LoadVariableCache();
bool IsVariableCacheLoaded();
void FreeVariableCache();

// Reads one variable from storage again, dropping its edits.
void RefreshCacheEntry(VariableIndex index);
// The same, but only for one that could not be read before and has no edits.
void RetryUnreadEntry(VariableIndex index);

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

// Takes a part of the variable over from storage, so that it does not count as an edit.
void AdoptStoredRegion(VariableIndex index, size_t offset, ByteView stored);

struct VariableRegion {
  size_t offset;
  size_t width;
};
// Stores these parts of the working copy, and keeps the edits in its other parts for later.
EFI_STATUS SaveVariableRegions(VariableIndex index, std::span<const VariableRegion> regions);

// Writes into some copy of a variable. One that is too short grows, at least to the declared size.
void WriteRegion(VariableIndex index, Bytes& value, size_t offset, ByteView data);

// What became of a variable since it was last read from storage.
struct CacheHistory {
  bool edited() const { return value != loaded; }

  Bytes value;   // the working copy
  Bytes loaded;  // the working copy as it was then
  Bytes stored;  // what storage holds now
  // The same with the bytes that have been assigned since; without a stored value, `value`.
  Bytes merged;
  bool assigned = false;  // be it only with the values that were there
  // Nobody else has written the variable since, and what we read was all of it.
  bool storage_untouched = false;
};
CacheHistory GetCacheHistory(VariableIndex index);

}  // namespace parlen
