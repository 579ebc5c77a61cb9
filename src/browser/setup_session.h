// One run of setup without its screen: its start, its end, and the flags that decide how it ends.
#pragma once

#include "platform/bytes.h"
#include "uefi/hii.h"
#include "uefi/types.h"

namespace parlen {

struct SetupSession {
  void NoteChange() { setup_changes_pending = true; }

  bool reset_on_setup_exit = false;
  bool setup_values_saved = false;     // in this run
  bool setup_changes_pending = false;  // since the last save or discard
  // The language is stored as soon as it is chosen; a discard goes back to this one.
  Bytes saved_language;
  // Asked for by a callback while the forms were being opened, before setup had a page.
  EFI_BROWSER_ACTION_REQUEST entry_request = EFI_BROWSER_ACTION_REQUEST_NONE;
  EFI_HII_HANDLE entry_request_form_set = nullptr;
  bool opening_forms = false;
};

SetupSession& Session();

// Parses every form set, opens the forms, builds the defaults and loads the current values.
EFI_STATUS InitSetupData();

// Closes the forms and releases the tables and caches. The application must be gone by now.
void TeardownSetupData();

void RememberSavedLanguage();

// Carries out what a callback asked for while the forms were being opened. Call it once setup
// shows its first page.
void RunEntryActionRequest();

// Writes the word by which a form set learns whether a save asked for a reset, if one declares it.
void SetResetRequiredWord(bool required);

}  // namespace parlen
