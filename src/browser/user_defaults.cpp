#include "browser/user_defaults.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "boot/access.h"
#include "browser/setup_session.h"
#include "browser/setup_tables.h"
#include "browser/variable_cache.h"
#include "browser/variable_storage.h"
#include "platform/hooks.h"
#include "platform/text.h"

namespace parlen {
namespace {

using namespace variable_index;

// The variable is a 32-bit count and that many of these, each followed by its data.
struct [[gnu::packed]] UserDefaultHead {
  uint32_t index;
  uint16_t size;
  EFI_GUID guid;
  uint8_t name[40 * sizeof(char16_t)];
};
static_assert(sizeof(UserDefaultHead) == 102);

struct UserDefault {
  VariableIndex index;
  EFI_GUID guid;
  std::u16string name;
  ByteView data;

  bool Names(const VariableRecord& record) const {
    return record.guid == guid && record.name == name;
  }
};

constexpr size_t kPasswordsSize = offsetof(VyxParlenSetup, quiet_boot);

bool IsLeftOut(VariableIndex index, const VariableRecord& record) {
  switch (index) {
    case kUserDefaults:
    case kFormSetList:
    case kHddSecurity:
    case kIdlevaultPassword:
    case kBootOrder:
    case kLegacyDevOrder:
    case kBootManager:
    case kBootNowCount:
    case kDynamicPageCount:
      return true;
    default:
      return IsSystemAccessVariable(record);
  }
}

std::optional<std::vector<UserDefault>> ParseUserDefaults(ByteView blob) {
  ByteReader in(blob);
  const auto count = in.Read<uint32_t>();
  if (!count) return std::nullopt;
  std::vector<UserDefault> defaults;
  while (defaults.size() < *count) {
    const auto head = in.Read<UserDefaultHead>();
    const auto data = head ? in.Take(head->size) : std::nullopt;
    if (!data) return std::nullopt;
    defaults.push_back({head->index, head->guid, TextFromBytes(head->name), *data});
  }
  return defaults;
}

// The list of variables may have changed since the defaults were saved.
std::optional<VariableIndex> FindVariable(const UserDefault& saved) {
  const VariableRecord* same_place = GetVariableRecord(saved.index);
  if (same_place && saved.Names(*same_place) &&
      GetCachedVariable(saved.index).size() == saved.data.size()) {
    return saved.index;
  }
  for (VariableIndex index = 0; const VariableRecord* record = GetVariableRecord(index); ++index) {
    if (record->size != saved.data.size() || !saved.Names(*record)) continue;
    if (GetCachedVariable(index).size() < saved.data.size()) break;
    return index;
  }
  return std::nullopt;
}

// Restoring such an order would disable the options that have taken the others' places.
bool ListsVanishedDriver(ByteView order) {
  const OrderList numbers = ParseOrderList(order);
  return std::any_of(numbers.begin(), numbers.end(), [](uint16_t number) {
    return number != DriverOptions().marker && !FindDriverOption(number);
  });
}

void Restore(const UserDefault& saved) {
  const std::optional<VariableIndex> index = FindVariable(saved);
  if (!index) return;
  const VariableRecord& record = *GetVariableRecord(*index);
  // An old count of something would not match the list that it measures.
  if (IsLeftOut(*index, record) || !IsSettingVariable(*index)) return;
  if (*index == kDriverOrder && ListsVanishedDriver(saved.data)) return;
  const size_t from = IsSetupEngineVariable(record) ? kPasswordsSize : 0;
  CopyVariableRegion(*index, from, Slice(saved.data, from));
}

}  // namespace

EFI_STATUS SaveUserDefaults() {
  uint32_t count = 0;
  Bytes blob(sizeof(count));
  for (VariableIndex index = 0; const VariableRecord* record = GetVariableRecord(index); ++index) {
    if (IsLeftOut(index, *record) || record->private_to_question) continue;
    Bytes data = GetCachedVariable(index);
    if (data.size() > UINT16_MAX) return EFI_BAD_BUFFER_SIZE;
    if (IsSetupEngineVariable(*record)) WipeBytes(Slice(MutableByteView(data), 0, kPasswordsSize));

    UserDefaultHead head{index, static_cast<uint16_t>(data.size()), record->guid, {}};
    CopyBytes({head.name, sizeof(head.name) - sizeof(char16_t)}, ElementBytes(record->name));
    Append(blob, BytesOf(head));
    Append(blob, data);
    ++count;
  }
  Store(blob, 0, count);
  return SetSetupVariable(kUserDefaults, blob);
}

EFI_STATUS RestoreUserDefaults() {
  const Bytes blob = GetCachedVariable(kUserDefaults);
  if (blob.empty()) return EFI_NOT_FOUND;
  const auto defaults = ParseUserDefaults(blob);
  if (!defaults) return EFI_VOLUME_CORRUPTED;

  for (const UserDefault& saved : *defaults) Restore(saved);
  HookAfterRestoreUserDefaults();
  Session().NoteChange();
  Session().reset_on_setup_exit = true;
  return EFI_SUCCESS;
}

}  // namespace parlen
