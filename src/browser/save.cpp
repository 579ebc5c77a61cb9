#include <algorithm>
#include <vector>

#include "browser/browser_view.h"
#include "browser/conditions.h"
#include "browser/question.h"
#include "browser/saved_orders.h"
#include "browser/setup_actions.h"
#include "browser/setup_session.h"
#include "browser/setup_tables.h"
#include "browser/variable_cache.h"
#include "browser/variable_storage.h"
#include "platform/events.h"
#include "platform/hii_strings.h"
#include "resources/string_ids.h"

namespace parlen {
namespace {

using namespace variable_index;

// Fails only when something that should have been stored was not.
EFI_STATUS SaveVariable(VariableIndex index) {
  const CacheHistory variable = GetCacheHistory(index);
  if (variable.value.empty()) return EFI_SUCCESS;
  // An unreadable Setup shows the defaults, so loading them changes nothing; yet it must mend it.
  const bool wanted = variable.edited() || (index == kSetup && variable.assigned);
  // A form driver may act on any write of its store (one adds a boot option each time), so
  // another driver hears only of the stores in which a value changed.
  const VariableRecord& record = *GetVariableRecord(index);
  const bool behind_driver = index >= kFixedCount && !IsNvramVariable(index, record);
  // Our copy is out of date, or was never a true one, and nobody asked for it to be written.
  if (!wanted && (!variable.storage_untouched || behind_driver)) {
    RefreshCacheEntry(index);
    return EFI_SUCCESS;
  }
  if (index == kLegacyDevOrder) return SaveLegacyDevOrder(variable);
  if (IsOrderVariable(index)) return SaveOptionOrder(index, variable);

  const Bytes& value = variable.storage_untouched ? variable.value : variable.merged;
  const EFI_STATUS status = SetSetupVariable(index, value);
  // Another driver may refuse the defaults that we made up for it; that must not bar every save.
  const bool matters = variable.edited() || index < kFixedCount;
  return matters && value != variable.stored ? status : EFI_SUCCESS;
}

struct VariableUse {
  VariableIndex index;
  std::vector<VariableRegion> regions;
};

// Where the questions of a page and of its submenus are stored, in the order of the variables.
std::vector<VariableUse> CollectPageRegions(uint16_t first_page) {
  std::vector<VariableUse> uses(Tables().variables.size());
  std::vector<uint16_t> pages = {first_page};
  for (size_t next = 0; next < pages.size(); ++next) {
    for (size_t i = 0; const ControlRecord* control = GetPageControl(pages[next], i); ++i) {
      const size_t width = GetValueWidth(control->opcode);
      if (control->kind == ControlKind::kRef) {
        const uint16_t page = control->destination_page;
        if (std::find(pages.begin(), pages.end(), page) == pages.end()) pages.push_back(page);
      } else if (width != 0 && control->variable < uses.size()) {
        uses[control->variable].index = control->variable;
        uses[control->variable].regions.push_back({GetQuestionOffset(*control), width});
      }
    }
  }
  // The language is stored as soon as it is chosen.
  std::erase_if(
      uses, [](const VariableUse& use) { return use.regions.empty() || use.index == kLanguage; });
  return uses;
}

}  // namespace

void ReportSaveFailure() {
  View().ShowMessage(GetOwnString(strings::kError), GetOwnString(strings::kSaveFailed));
}

bool SaveAllVariables(std::optional<Confirmation> confirmation) {
  if (confirmation && !View().Confirm(confirmation->title, confirmation->text)) return false;
  if (CheckNoSubmitControls()) return false;
  if (const auto page = View().CurrentPage(); page && CheckInconsistentControls(*page)) {
    return false;
  }
  if (Session().reset_on_setup_exit) SetResetRequiredWord(true);

  bool complete = true;
  for (VariableIndex index = 0; GetVariableRecord(index); ++index) {
    if (Failed(SaveVariable(index))) complete = false;
  }
  RememberSavedLanguage();
  HookAfterSaveChanges();
  SignalProtocolEvent(kSetupSavedEventGuid);
  Session().setup_values_saved = true;
  Session().setup_changes_pending = !complete;
  if (!complete) ReportSaveFailure();
  return complete;
}

EFI_STATUS SavePageValues(uint16_t page) {
  EFI_STATUS result = EFI_SUCCESS;
  for (const VariableUse& use : CollectPageRegions(page)) {
    const EFI_STATUS status = IsOrderVariable(use.index)
                                  ? SaveVariable(use.index)
                                  : SaveVariableRegions(use.index, use.regions);
    if (Failed(status)) result = status;
  }
  return result;
}

void DiscardPageValues(uint16_t page) {
  for (const VariableUse& use : CollectPageRegions(page)) {
    if (IsOrderVariable(use.index)) {
      RefreshCacheEntry(use.index);
      continue;
    }
    // The driver has this value already, and will go on using it.
    if (GetVariableRecord(use.index)->private_to_question) continue;
    const CacheHistory variable = GetCacheHistory(use.index);
    const ByteView original = variable.stored.empty() ? variable.loaded : variable.stored;
    for (const VariableRegion& region : use.regions) {
      if (region.offset >= variable.value.size()) continue;
      Bytes bytes(region.width);
      CopyBytes(bytes, Slice(original, region.offset));
      AdoptStoredRegion(use.index, region.offset, bytes);
    }
  }
}

}  // namespace parlen
