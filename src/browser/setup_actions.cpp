#include "browser/setup_actions.h"

#include "browser/browser_view.h"
#include "browser/form_callbacks.h"
#include "browser/saved_orders.h"
#include "browser/setup_session.h"
#include "browser/setup_tables.h"
#include "browser/user_defaults.h"
#include "browser/variable_cache.h"
#include "platform/hii_strings.h"
#include "resources/string_ids.h"

namespace parlen {
namespace {

constexpr Confirmation kDiscard = {strings::kDiscardTitle, strings::kDiscardQuestion};
constexpr Confirmation kSave = {strings::kSaveTitle, strings::kSaveQuestion};
constexpr Confirmation kSaveAndLeave = {strings::kSaveAndLeaveTitle,
                                        strings::kSaveAndLeaveQuestion};
constexpr Confirmation kSaveAndExit = {strings::kSaveAndExitTitle, strings::kSaveAndExitQuestion};
constexpr Confirmation kDiscardAndExit = {strings::kDiscardAndExitTitle,
                                          strings::kDiscardAndExitQuestion};
constexpr Confirmation kDiscardAndReset = {strings::kDiscardAndResetTitle,
                                           strings::kDiscardAndResetQuestion};
constexpr Confirmation kSaveUserDefaults = {strings::kSaveUserDefaultsTitle,
                                            strings::kSaveQuestion};
constexpr Confirmation kRestoreUserDefaults = {strings::kRestoreUserDefaultsTitle,
                                               strings::kRestoreUserDefaultsQuestion};
constexpr DefaultsQuestion kLoadDefaults = {strings::kLoadDefaultsTitle,
                                            strings::kLoadDefaultsQuestion};

bool Confirm(Confirmation question) { return View().Confirm(question.title, question.text); }

// The working copies are left as they are: the reset drops them.
bool AgreeToLeaveUnsaved(Confirmation question) {
  if (!Confirm(question)) return false;
  Session().setup_values_saved = false;
  Session().reset_on_setup_exit = true;
  return true;
}

void RunRestoreUserDefaults() {
  if (!Confirm(kRestoreUserDefaults)) return;
  if (RestoreUserDefaults() == EFI_VOLUME_CORRUPTED) {
    View().ShowMessage(GetOwnString(strings::kError), GetOwnString(strings::kUserDefaultsDamaged));
  }
  View().RedrawEverything();
}

// Returns whether setup is to end.
bool Run(ExitAction action) {
  switch (action) {
    case ExitAction::kSaveAndLeave:
      return SaveAllVariables(kSaveAndLeave);
    case ExitAction::kSaveAndExit:
      return SaveAndExit();
    case ExitAction::kDiscardAndExit:
      return DiscardAndExit();
    case ExitAction::kDiscardAndReset:
      return AgreeToLeaveUnsaved(kDiscardAndReset);
    case ExitAction::kSave:
      SaveAllVariables(kSave);
      break;
    case ExitAction::kDiscard:
      DiscardChanges();
      break;
    case ExitAction::kLoadDefaults:
      HookLoadDefaults(DefaultSet::kStandard, &kLoadDefaults);
      break;
    case ExitAction::kSaveUserDefaults:
      if (Confirm(kSaveUserDefaults) && Failed(SaveUserDefaults())) ReportSaveFailure();
      break;
    case ExitAction::kRestoreUserDefaults:
      RunRestoreUserDefaults();
      break;
  }
  return false;
}

}  // namespace

bool SaveAndExit() {
  if (!SaveAllVariables(kSaveAndExit)) return false;
  Session().reset_on_setup_exit = true;
  return true;
}

bool DiscardAndExit() { return AgreeToLeaveUnsaved(kDiscardAndExit); }

void DiscardChanges() {
  if (!Confirm(kDiscard)) return;
  SetupSession& session = Session();
  LoadVariableCache();
  SetSetupVariable(variable_index::kLanguage, session.saved_language);
  HookAfterDiscardChanges();
  RestoreLegacyGroupCount();
  session.reset_on_setup_exit &= session.setup_values_saved;
  RunControlCallbacks(EFI_BROWSER_ACTION_RETRIEVE);
  View().RedrawEverything();
  View().CloseEditor();
  session.setup_changes_pending = false;
}

void RunExitAction(ExitAction action) {
  if (Run(action)) View().Quit();
}

bool HandleActionRequest(EFI_BROWSER_ACTION_REQUEST request, EFI_HII_HANDLE form_set) {
  const std::optional<uint16_t> page = View().CurrentPage();
  if (!page) {
    // Setup carries it out once it shows its first page.
    if (Session().opening_forms && request != EFI_BROWSER_ACTION_REQUEST_NONE) {
      Session().entry_request = request;
      Session().entry_request_form_set = form_set;
    }
    return false;
  }
  // Loading defaults calls every driver. None of them may store or drop another's page.
  if (request >= EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT) {
    const PageRecord* record = GetPageRecord(*page);
    if (!record || record->handle != form_set) return false;
  }
  switch (request) {
    case EFI_BROWSER_ACTION_REQUEST_RESET:
      RunExitAction(ExitAction::kDiscardAndReset);
      break;
    case EFI_BROWSER_ACTION_REQUEST_SUBMIT:
      RunExitAction(ExitAction::kSaveAndLeave);
      break;
    case EFI_BROWSER_ACTION_REQUEST_EXIT:
      RunExitAction(ExitAction::kDiscardAndExit);
      break;
    case EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT:
    case EFI_BROWSER_ACTION_REQUEST_FORM_APPLY:
      if (Failed(SavePageValues(*page))) {
        ReportSaveFailure();
      } else if (request == EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT) {
        View().ReturnToParentPage();
      }
      break;
    case EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT:
    case EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD:
      DiscardPageValues(*page);
      if (request == EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT) View().ReturnToParentPage();
      return true;
    default:
      break;
  }
  return false;
}

}  // namespace parlen
