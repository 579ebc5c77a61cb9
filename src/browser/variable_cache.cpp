#include "browser/variable_cache.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "boot/access.h"
#include "boot/legacy_order.h"
#include "browser/browser_view.h"
#include "browser/defaults.h"
#include "browser/setup_session.h"
#include "browser/setup_tables.h"
#include "browser/variable_storage.h"
#include "platform/hooks.h"
#include "platform/languages.h"
#include "platform/module_state.h"
#include "platform/text.h"

namespace parlen {
namespace {

using namespace variable_index;

struct CacheEntry {
  Bytes value;
  Bytes loaded;                  // `value` before any edit
  Bytes stored;                  // what storage held then
  Bytes assigned;                // a mark for each byte of `value` that has been written since
  bool stored_is_known = false;  // false when it could not be read, or not all of it
};

struct VariableCache {
  std::vector<CacheEntry> entries;
  bool loaded = false;
};

// The index must name a variable. The reference does not outlive a call into a form driver.
CacheEntry& Entry(VariableIndex index) {
  std::vector<CacheEntry>& entries = State<VariableCache>().entries;
  if (index >= entries.size()) entries.resize(Tables().variables.size());
  return entries[index];
}

// The same, filled from storage when it is empty.
CacheEntry& FilledEntry(VariableIndex index) {
  if (Entry(index).value.empty()) RefreshCacheEntry(index);
  return Entry(index);
}

Result<StoredValue> ReadStorage(VariableIndex index) {
  const VariableRecord record = *GetVariableRecord(index);
  return ReadStoredVariable(index, record);
}

bool IsKnown(const Result<StoredValue>& stored) {
  return stored ? stored->exact : stored.status() == EFI_NOT_FOUND;
}

void MarkAssigned(CacheEntry& entry, VariableRegion region, bool assigned) {
  entry.assigned.resize(entry.value.size());
  const auto marks = Slice(MutableByteView(entry.assigned), region.offset, region.width);
  std::fill(marks.begin(), marks.end(), assigned);
}

Bytes WithAssignedBytes(const CacheEntry& entry, Bytes stored) {
  if (stored.empty()) return entry.value;
  for (size_t at = 0; at < std::min(entry.assigned.size(), entry.value.size()); ++at) {
    if (!entry.assigned[at]) continue;
    if (at >= stored.size()) stored.resize(entry.value.size());
    stored[at] = entry.value[at];
  }
  return stored;
}

std::optional<uint64_t> ReadBits(const BitField& field) {
  const auto window = GetVariableValue<uint64_t>(field.variable, field.offset / CHAR_BIT);
  if (!window) return std::nullopt;
  return *window >> field.offset % CHAR_BIT & ((uint64_t{1} << field.width) - 1);
}

void MarkDisabledOptions(const OptionList& options, Bytes& order) {
  for (size_t at = 0; const auto number = Load<uint16_t>(order, at); at += sizeof(uint16_t)) {
    const BootOptionRecord* option = options.Find(*number);
    if (options.complete && option && option->IsDisabled()) Store(order, at, options.marker);
  }
}

void MarkDisabledEntries(VariableIndex index, Bytes& value) {
  if (index == kBootOrder) MarkDisabledOptions(BootOptions(), value);
  if (index == kDriverOrder) MarkDisabledOptions(DriverOptions(), value);
  if (index == kLegacyDevOrder) MarkDisabledLegacyDevices(value);
}

bool IsProtected(const VariableRecord& record) {
  return GetAccessLevel() == AccessLevel::kUser &&
         (IsSetupEngineVariable(record) || IsSystemAccessVariable(record));
}

// Takes back what the user level may not change; EFI_ACCESS_DENIED when there was something.
EFI_STATUS KeepProtectedBytes(const VariableRecord& record, Bytes before, Bytes& value) {
  if (IsSystemAccessVariable(record)) {
    const bool changed = value != before;
    value = std::move(before);
    return changed ? EFI_ACCESS_DENIED : EFI_SUCCESS;
  }
  constexpr size_t kAt = offsetof(VyxParlenSetup, administrator_password);
  constexpr size_t kSize = sizeof(VyxParlenSetup::administrator_password);
  before.resize(sizeof(VyxParlenSetup));
  value.resize(std::max(value.size(), sizeof(VyxParlenSetup)));
  const ByteView password = Slice(ByteView(before), kAt, kSize);
  const MutableByteView field = Slice(MutableByteView(value), kAt, kSize);
  const bool changed = !SameBytes(field, password);
  CopyBytes(field, password);
  return changed ? EFI_ACCESS_DENIED : EFI_SUCCESS;
}

// Every edit of a working copy passes through here.
template <typename Edit>
EFI_STATUS EditEntry(VariableIndex index, VariableRegion region, Edit edit) {
  if (!GetVariableRecord(index)) return EFI_INVALID_PARAMETER;
  CacheEntry& entry = FilledEntry(index);
  const VariableRecord& record = *GetVariableRecord(index);
  Bytes before = IsProtected(record) ? entry.value : Bytes();
  edit(entry.value);
  MarkAssigned(entry, region, true);
  if (!IsProtected(record)) return EFI_SUCCESS;
  return KeepProtectedBytes(record, std::move(before), entry.value);
}

// And every write to storage through here.
EFI_STATUS WriteStorage(VariableIndex index, ByteView data) {
  const VariableRecord record = *GetVariableRecord(index);
  if (!IsProtected(record)) return WriteStoredVariable(index, record, data);

  const Result<StoredValue> stored = ReadStoredVariable(index, record);
  if (!IsKnown(stored)) return EFI_ACCESS_DENIED;
  Bytes value(data.begin(), data.end());
  const EFI_STATUS status = KeepProtectedBytes(record, stored ? stored->data : Bytes(), value);
  return Failed(status) ? status : WriteStoredVariable(index, record, value);
}

std::optional<uint16_t> FindLanguage(ByteView code) {
  const std::string text = AsciiFromBytes(code);
  const std::span<const PlatformLanguage> languages = LanguageTable();
  for (size_t position = 0; position < languages.size(); ++position) {
    if (languages[position].code == text) return static_cast<uint16_t>(position);
  }
  return std::nullopt;
}

// A question gives a position in the language table; a form driver gives the code itself.
EFI_STATUS SetLanguage(ByteView data) {
  std::optional<uint16_t> position = data.size() == 1 ? data[0] : Load<uint16_t>(data);
  if (*position >= LanguageTable().size()) position = FindLanguage(data);
  if (!position) return EFI_INVALID_PARAMETER;

  const std::string code = std::string(LanguageTable()[*position].code) + '\0';
  const EFI_STATUS status = SetSetupVariable(kLanguage, ElementBytes(code));
  View().RedrawEverything();
  return status;
}

// The whole order after one of its entries was written; nothing for any other kind of write.
std::optional<Bytes> EditOrder(VariableIndex index, size_t offset, ByteView data) {
  if (!IsOrderVariable(index) || data.size() != sizeof(uint16_t)) return std::nullopt;
  const uint16_t value = *Load<uint16_t>(data);
  const Bytes order = GetCachedVariable(index);
  if (index == kLegacyDevOrder) return SetLegacyOrderEntry(order, offset, value);

  if (!OptionsOfOrder(index).complete) return std::nullopt;
  const auto set_entry = index == kBootOrder ? SetBootOrderEntry : SetDriverOrderEntry;
  const OrderList edited = set_entry(ParseOrderList(order), offset / sizeof(uint16_t), value);
  const ByteView bytes = ElementBytes(edited);
  return Bytes(bytes.begin(), bytes.end());
}

}  // namespace

bool IsSettingVariable(VariableIndex index) {
  // The places after these two are left to the board.
  if (index == kLegacyGroup + 1 || index == kDriverHealthControllerCount + 1) return true;
  if (index <= kLegacyDevOrder) return index != kFormSetList;
  return index == kDriverOrder || index >= kFixedCount;
}

void WriteRegion(VariableIndex index, Bytes& value, size_t offset, ByteView data) {
  if (!Holds(value, offset, data.size())) {
    // A variable that is saved shorter than it was declared may never be read back.
    const size_t declared = IsOrderVariable(index) ? 0 : GetVariableRecord(index)->size;
    value.resize(std::max(offset + data.size(), declared));
  }
  CopyBytes(Slice(MutableByteView(value), offset), data);
}

EFI_STATUS LoadVariableCache() {
  if (Tables().variables.empty()) return EFI_NOT_FOUND;
  FreeVariableCache();
  for (VariableIndex index = 0; GetVariableRecord(index); ++index) RefreshCacheEntry(index);
  State<VariableCache>().loaded = true;
  return EFI_SUCCESS;
}

bool IsVariableCacheLoaded() { return State<VariableCache>().loaded; }

void FreeVariableCache() { State<VariableCache>() = {}; }

void RefreshCacheEntry(VariableIndex index) {
  const VariableRecord* record = GetVariableRecord(index);
  if (!record || (record->cache_only && !Entry(index).value.empty())) return;

  Result<StoredValue> stored = ReadStorage(index);
  CacheEntry entry;
  entry.stored_is_known = IsKnown(stored);
  if (stored) entry.stored = std::move(stored->data);
  const ByteView start = stored ? entry.stored : GetDefaultVariable(DefaultSet::kStandard, index);
  entry.value.assign(start.begin(), start.end());
  MarkDisabledEntries(index, entry.value);
  entry.loaded = entry.value;
  Entry(index) = std::move(entry);
}

void RetryUnreadEntry(VariableIndex index) {
  if (!GetVariableRecord(index)) return;
  const CacheEntry& entry = Entry(index);
  if (!entry.stored_is_known && entry.value == entry.loaded) RefreshCacheEntry(index);
}

Result<Bytes> GetSetupVariable(VariableIndex index) {
  const VariableRecord* record = GetVariableRecord(index);
  if (!record) return Error{EFI_NOT_FOUND};
  if (record->cache_only && !Entry(index).value.empty()) return Entry(index).value;
  Result<StoredValue> stored = ReadStorage(index);
  if (!stored) return stored.error();
  return std::move(stored->data);
}

EFI_STATUS SetSetupVariable(VariableIndex index, ByteView data) {
  const VariableRecord* record = GetVariableRecord(index);
  if (!record || data.empty()) return EFI_INVALID_PARAMETER;
  if (record->cache_only) return ReplaceCachedVariable(index, data);

  const EFI_STATUS status = WriteStorage(index, data);
  if (Failed(status)) return status;
  RefreshCacheEntry(index);
  if (index == kLanguage) RefreshPlatformLangCache();
  return status;
}

Bytes GetCachedVariable(VariableIndex index) {
  const VariableRecord* record = GetVariableRecord(index);
  if (!record) return {};
  // A driver may ask for its variable from inside ExtractConfig, so that must not be called here.
  const bool behind_driver = !record->cache_only && !IsNvramVariable(index, *record);
  return (behind_driver ? Entry(index) : FilledEntry(index)).value;
}

Bytes GetVariableByIndex(VariableIndex index) {
  return GetVariableRecord(index) ? FilledEntry(index).value : Bytes();
}

CachedOrders GetCachedOrders() {
  return {ParseOrderList(GetCachedVariable(kBootOrder)), GetCachedVariable(kLegacyDevOrder)};
}

EFI_STATUS GetVariableRegion(VariableIndex index, size_t offset, MutableByteView region) {
  std::fill(region.begin(), region.end(), 0);
  if (!GetVariableRecord(index) || region.empty()) return EFI_INVALID_PARAMETER;
  if (index == kLanguage) {
    const Result<Bytes> code = GetSetupVariable(index);
    if (const std::optional<uint16_t> position = code ? FindLanguage(*code) : std::nullopt) {
      CopyBytes(region, BytesOf(*position));
      return EFI_SUCCESS;
    }
  }
  const std::optional<BitField> field = GetVariableRecord(index)->shown_bits;
  if (const std::optional<uint64_t> bits = field ? ReadBits(*field) : std::nullopt) {
    CopyBytes(region, Slice(BytesOf(*bits), offset));
    return EFI_SUCCESS;
  }
  const ByteView value = FilledEntry(index).value;
  // A question without storage is zero until it is given a value.
  if (value.empty() && !GetVariableRecord(index)->private_to_question) return EFI_INVALID_PARAMETER;
  CopyBytes(region, Slice(value, offset));
  return EFI_SUCCESS;
}

EFI_STATUS SetVariableRegion(VariableIndex index, size_t offset, ByteView data) {
  if (!GetVariableRecord(index) || data.empty()) return EFI_INVALID_PARAMETER;
  if (GetVariableRecord(index)->shown_bits) return EFI_WRITE_PROTECTED;
  EFI_STATUS status;
  if (index == kLanguage) {
    status = SetLanguage(data);
  } else if (const std::optional<Bytes> order = EditOrder(index, offset, data)) {
    status = ReplaceCachedVariable(index, *order);
  } else {
    status = CopyVariableRegion(index, offset, data);
  }
  // A write that failed changed nothing.
  if (!Failed(status) && IsSettingVariable(index)) {
    HookSetupValueChanged();
    Session().NoteChange();
  }
  return status;
}

EFI_STATUS CopyVariableRegion(VariableIndex index, size_t offset, ByteView data) {
  if (data.empty()) return EFI_INVALID_PARAMETER;
  return EditEntry(index, {offset, data.size()},
                   [&](Bytes& value) { WriteRegion(index, value, offset, data); });
}

EFI_STATUS ReplaceCachedVariable(VariableIndex index, ByteView data) {
  return EditEntry(index, {0, data.size()},
                   [&](Bytes& value) { value.assign(data.begin(), data.end()); });
}

void AdoptStoredRegion(VariableIndex index, size_t offset, ByteView stored) {
  if (stored.empty() || !GetVariableRecord(index)) return;
  CacheEntry& entry = FilledEntry(index);
  WriteRegion(index, entry.value, offset, stored);
  WriteRegion(index, entry.loaded, offset, stored);
  MarkAssigned(entry, {offset, stored.size()}, false);
}

EFI_STATUS SaveVariableRegions(VariableIndex index, std::span<const VariableRegion> regions) {
  if (!GetVariableRecord(index)) return EFI_INVALID_PARAMETER;
  Result<StoredValue> stored = ReadStorage(index);
  const CacheEntry entry = Entry(index);
  if (entry.value == entry.loaded) {
    if (stored && stored->exact) WriteStorage(index, stored->data);
    return EFI_SUCCESS;
  }
  if (!stored && stored.status() != EFI_NOT_FOUND) return stored.status();

  Bytes data = stored ? stored->data : entry.loaded;
  const auto edits_in = [&](const VariableRegion& region) {
    return Slice(ByteView(entry.value), region.offset, region.width);
  };
  for (const VariableRegion& region : regions) {
    if (!edits_in(region).empty()) WriteRegion(index, data, region.offset, edits_in(region));
  }
  if (data.empty()) return EFI_SUCCESS;
  const EFI_STATUS status = WriteStorage(index, data);
  if (Failed(status)) return status;
  for (const VariableRegion& region : regions) {
    AdoptStoredRegion(index, region.offset, edits_in(region));
  }
  return status;
}

CacheHistory GetCacheHistory(VariableIndex index) {
  CacheHistory history;
  if (!GetVariableRecord(index)) return history;
  Result<StoredValue> stored = ReadStorage(index);
  const CacheEntry& entry = Entry(index);
  history.value = entry.value;
  history.loaded = entry.loaded;
  if (stored) history.stored = std::move(stored->data);
  history.merged = WithAssignedBytes(entry, history.stored);
  history.assigned = std::count(entry.assigned.begin(), entry.assigned.end(), true) != 0;
  history.storage_untouched =
      entry.stored_is_known && IsKnown(stored) && history.stored == entry.stored;
  return history;
}

}  // namespace parlen
