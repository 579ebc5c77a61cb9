#include "browser/setup_session.h"

#include <utility>

#include "boot/access.h"
#include "browser/defaults.h"
#include "browser/driver_health.h"
#include "browser/form_callbacks.h"
#include "browser/form_sets.h"
#include "browser/setup_actions.h"
#include "browser/setup_tables.h"
#include "browser/variable_cache.h"
#include "platform/module_state.h"

namespace parlen {
namespace {

constexpr uint32_t kResetRequiredVarStoreId = 0xF017;

// Creates or lengthens it. One that merely cannot be read may hold passwords, and is left alone.
void CompleteSetupEngineVariable() {
  const Result<Bytes> stored = GetSetupVariable(variable_index::kSetupEngine);
  if (stored ? stored->size() >= sizeof(VyxParlenSetup) : stored.status() != EFI_NOT_FOUND) return;
  Bytes value = GetCachedVariable(variable_index::kSetupEngine);
  value.resize(sizeof(VyxParlenSetup));
  SetSetupVariable(variable_index::kSetupEngine, value);
}

// The indexes of the form sets' variables mean nothing in the next parse.
void FreeCaches() {
  FreeVariableCache();
  FreeDefaultCaches();
}

}  // namespace

SetupSession& Session() { return State<SetupSession>(); }

EFI_STATUS InitSetupData() {
  FreeCaches();
  if (const EFI_STATUS status = ParseAllFormSets(); Failed(status)) return status;
  PublishHealthDriverCount();
  Session().entry_request = EFI_BROWSER_ACTION_REQUEST_NONE;
  Session().opening_forms = true;
  RunControlCallbacks(EFI_BROWSER_ACTION_FORM_OPEN);
  BuildDefaultCaches();
  if (const EFI_STATUS status = LoadVariableCache(); Failed(status)) return status;
  RememberSavedLanguage();
  RunControlCallbacks(EFI_BROWSER_ACTION_RETRIEVE);
  Session().opening_forms = false;
  CompleteSetupEngineVariable();
  Session().setup_values_saved = false;
  Session().setup_changes_pending = false;
  return EFI_SUCCESS;
}

void RunEntryActionRequest() {
  SetupSession& session = Session();
  const EFI_BROWSER_ACTION_REQUEST request =
      std::exchange(session.entry_request, EFI_BROWSER_ACTION_REQUEST_NONE);
  if (request != EFI_BROWSER_ACTION_REQUEST_NONE) {
    HandleActionRequest(request, session.entry_request_form_set);
  }
}

void TeardownSetupData() {
  Session().entry_request = EFI_BROWSER_ACTION_REQUEST_NONE;
  RunControlCallbacks(EFI_BROWSER_ACTION_FORM_CLOSE);
  FreeCaches();
  FreeSetupData();
}

void RememberSavedLanguage() {
  const Result<Bytes> language = GetSetupVariable(variable_index::kLanguage);
  Session().saved_language = language ? *language : Bytes();
}

void SetResetRequiredWord(bool required) {
  for (VariableIndex index = 0; const VariableRecord* record = GetVariableRecord(index); ++index) {
    if (record->varstore_id != kResetRequiredVarStoreId) continue;
    CopyVariableRegion(index, 0, BytesOf(uint16_t{required}));
    return;
  }
}

}  // namespace parlen
