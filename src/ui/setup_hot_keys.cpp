/*
 * Binds the keys of setup to plain functions through a table that can be changed at run time. A
 * row matches on key and shift state, and its handler gets the application. Discard, defaults and
 * help do nothing on the main page, though their keys still count as hot keys.
 */
#include "ui/setup_hot_keys.h"

#include <algorithm>
#include <vector>

#include "browser/form_sets.h"
#include "browser/setup_actions.h"
#include "browser/setup_session.h"
#include "resources/string_ids.h"
#include "ui/application.h"
#include "ui/board_ui.h"
#include "ui/dialogs/message_box.h"

namespace parlen {
namespace {

constexpr EFI_GUID kSetupF12KeyEventGuid = Guid("9B4E27D1-63A8-4F05-B2C9-7E15D8A0F346");

bool OnMainPage(const Application& application) {
  return application.current_page_number() == kMainPage;
}

void CaptureKey(Application&) { BoardUi().capture_screen(); }

void SaveAndExitKey(Application&) { RunExitAction(ExitAction::kSaveAndExit); }

void DiscardKey(Application& application) {
  if (!OnMainPage(application)) DiscardChanges();
}

void LoadDefaultsKey(Application& application) {
  if (!OnMainPage(application)) RunExitAction(ExitAction::kLoadDefaults);
}

void HelpKey(Application& application) {
  if (OnMainPage(application)) return;
  ShowMessageBoxByIds(strings::kGeneralHelp, strings::kKeyLegend, MessageBoxType::kOk);
}

// Without an active send form, escape runs the discard-and-exit action. With one, pending setup
// changes bring up a message and setup stays open; otherwise the application quits.
void EscapeKey(Application& application) {
  if (!SendFormActive()) {
    RunExitAction(ExitAction::kDiscardAndExit);
  } else if (Session().setup_changes_pending) {
    application.ShowMessage(GetOwnString(strings::kChangesHappenedTitle),
                            GetOwnString(strings::kChangesHappened));
  } else {
    application.Quit();
  }
}

void SignalF12Key(Application&) { SignalProtocolEvent(kSetupF12KeyEventGuid); }

// Keeps F11 in the table, so IsSetupHotKey answers true for it while nothing happens.
void IgnoreKey(Application&) {}

void FavoriteKey(Application&) { BoardUi().toggle_favorite(); }

struct SetupHotKeys {
  // Order matters, since the first match takes the key: the second F12 row gets its turn when the
  // first has been given another key.
  std::vector<SetupHotKey> rows = {
      {{SCAN_F12, 0}, 0, CaptureKey},      //
      {{SCAN_F10, 0}, 0, SaveAndExitKey},  //
      {{SCAN_F7, 0}, 0, DiscardKey},       //
      {{SCAN_F9, 0}, 0, LoadDefaultsKey},  //
      {{SCAN_F1, 0}, 0, HelpKey},          //
      {{SCAN_ESC, 0}, 0, EscapeKey},       //
      {{SCAN_F12, 0}, 0, SignalF12Key},    //
      {{SCAN_F11, 0}, 0, IgnoreKey},       //
      {{SCAN_F5, 0}, 0, FavoriteKey},      //
  };
};

}  // namespace

std::span<SetupHotKey> SetupHotKeyTable() { return State<SetupHotKeys>().rows; }

bool IsSetupHotKey(const ActionRecord& action) {
  const std::span<SetupHotKey> rows = SetupHotKeyTable();
  return std::any_of(rows.begin(), rows.end(), [&](const SetupHotKey& row) {
    return action.IsKey(row.key, row.shift_state);
  });
}

}  // namespace parlen
