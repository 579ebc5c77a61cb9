#include "browser/defaults.h"

#include <algorithm>
#include <vector>

#include "boot/access.h"
#include "boot/legacy_order.h"
#include "browser/browser_view.h"
#include "browser/driver_call.h"
#include "browser/question.h"
#include "browser/setup_tables.h"
#include "browser/variable_cache.h"
#include "browser/variable_storage.h"
#include "platform/module_state.h"
#include "platform/nvar_store.h"
#include "platform/variables.h"

namespace parlen {
namespace {

using namespace variable_index;

struct DefaultCaches {
  std::vector<Bytes> standard;
  std::vector<Bytes> manufacturing;
};

std::vector<Bytes>& Defaults(DefaultSet set) {
  DefaultCaches& caches = State<DefaultCaches>();
  return set == DefaultSet::kStandard ? caches.standard : caches.manufacturing;
}

Bytes ReadOrEmpty(std::u16string_view name, const EFI_GUID& guid) {
  Result<NvramVariable> variable = ReadVariable(name, guid);
  return variable ? std::move(variable->data) : Bytes();
}

// Both sets start from the stored value. The orders have defaults of their own, or none.
void AddMissingVariables() {
  DefaultCaches& caches = State<DefaultCaches>();
  while (caches.standard.size() < Tables().variables.size()) {
    const auto index = static_cast<VariableIndex>(caches.standard.size());
    const Result<Bytes> stored = GetSetupVariable(index);
    caches.standard.push_back(stored && !IsOrderVariable(index) ? *stored : Bytes());
    caches.manufacturing.push_back(caches.standard.back());
  }
}

void ApplyPageDefaults(const PageRecord& page) {
  for (const ControlRecord& control : page.controls) {
    const VariableIndex index = control.variable;
    if (!control.opcode || control.default_width == 0) continue;
    if (index == kLanguage || IsOrderVariable(index)) continue;
    const size_t offset = GetQuestionOffset(control);
    SetDefaultRegion(DefaultSet::kManufacturing, index, offset, control.manufacturing_default);
    SetDefaultRegion(DefaultSet::kStandard, index, offset, control.standard_default);
  }
}

void OverlayStoredDefaults(std::u16string_view store_name, DefaultSet set) {
  const Bytes store = ReadOrEmpty(store_name, kDefaultsVariableGuid);
  if (store.empty()) return;
  for (VariableIndex index = 0; const VariableRecord* record = GetVariableRecord(index); ++index) {
    const std::optional<ByteView> value = GetNvarVariable(store, record->name, record->guid);
    if (!value || IsOrderVariable(index)) continue;
    // The store has no say in the passwords.
    const size_t from = IsSetupEngineVariable(*record) ? offsetof(VyxParlenSetup, quiet_boot) : 0;
    SetDefaultRegion(set, index, from, Slice(*value, from));
  }
}

// For the pages of one form set, or of all when it is null.
void BuildControlDefaults(EFI_HII_HANDLE form_set) {
  AddMissingVariables();
  for (const PageRecord& page : Tables().pages) {
    if (page.handle && (!form_set || page.handle == form_set)) ApplyPageDefaults(page);
  }
  OverlayStoredDefaults(u"StdDefaults", DefaultSet::kStandard);
  OverlayStoredDefaults(u"MfgDefaults", DefaultSet::kManufacturing);
}

// The default groups, in the order in which the present ones stand. When they do not pair up, the
// present order is its own default.
Bytes MergeDefaultLegacyOrder(ByteView default_order) {
  Bytes present = ReadStoredLegacyOrder();
  const auto present_groups = ParseLegacyGroups(present);
  auto default_groups = ParseLegacyGroups(default_order);
  if (present.size() != default_order.size() || !present_groups || !default_groups) return {};

  Bytes merged;
  for (const LegacyGroup& group : *present_groups) {
    const auto match =
        std::find_if(default_groups->begin(), default_groups->end(),
                     [&](const LegacyGroup& other) { return other.bbs_type == group.bbs_type; });
    if (match == default_groups->end() || match->ByteSize() != group.ByteSize()) return present;
    AppendLegacyGroup(merged, *match);
    default_groups->erase(match);
  }
  return merged;
}

void SetDefaultOrder(VariableIndex index, Bytes order) {
  std::vector<Bytes>& standard = Defaults(DefaultSet::kStandard);
  if (index < standard.size()) standard[index] = std::move(order);
}

// Edits that belong to a driver that has gone can no longer be saved anywhere; one that is back may
// answer again.
void FollowFormDriver(EFI_HII_HANDLE form_set) {
  const bool gone = !FindFormDriver(form_set);
  for (VariableIndex index = 0; const VariableRecord* record = GetVariableRecord(index); ++index) {
    if (record->handle != form_set || IsNvramVariable(index, *record)) continue;
    if (gone) {
      RefreshCacheEntry(index);
    } else {
      RetryUnreadEntry(index);
    }
  }
}

}  // namespace

void BuildDefaultCaches() {
  FreeDefaultCaches();
  BuildControlDefaults(nullptr);
  SetDefaultOrder(kBootOrder, ReadOrEmpty(u"DefaultBootOrder", kDefaultBootOrderVariableGuid));
  SetDefaultOrder(kDriverOrder,
                  ReadOrEmpty(u"DefaultDriverOrder", kDefaultDriverOrderVariableGuid));
  SetDefaultOrder(kLegacyDevOrder,
                  MergeDefaultLegacyOrder(
                      ReadOrEmpty(u"DefaultLegacyDevOrder", kDefaultLegacyDevOrderVariableGuid)));
  HookAfterBuildDefaults();
}

void FreeDefaultCaches() { State<DefaultCaches>() = {}; }

ByteView GetDefaultVariable(DefaultSet set, VariableIndex index) {
  const std::vector<Bytes>& values = Defaults(set);
  return index < values.size() ? ByteView(values[index]) : ByteView();
}

void SetDefaultRegion(DefaultSet set, VariableIndex index, size_t offset, ByteView data) {
  std::vector<Bytes>& values = Defaults(set);
  if (index < values.size() && !data.empty()) WriteRegion(index, values[index], offset, data);
}

void RefreshFormSetPages(EFI_HII_HANDLE form_set, size_t old_variable_count) {
  // While the forms are being opened there are no defaults yet; they are built next.
  if (!Defaults(DefaultSet::kStandard).empty()) {
    BuildControlDefaults(form_set);
    for (size_t index = old_variable_count; GetVariableRecord(index); ++index) {
      RefreshCacheEntry(static_cast<VariableIndex>(index));
    }
    FollowFormDriver(form_set);
  }
  View().PagesChanged(form_set);
}

}  // namespace parlen
