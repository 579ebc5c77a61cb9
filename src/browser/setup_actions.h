// Saving, discarding and loading defaults: what setup's keys, its exit items and the form drivers'
// action requests do.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/hooks.h"
#include "uefi/hii.h"
#include "uefi/types.h"

namespace parlen {

inline constexpr EFI_GUID kSetupSavedEventGuid = Guid("5D0A7C43-91E6-4B2F-A438-6CE10F97B25A");

// A yes/no question, as ids of the driver's own strings.
struct Confirmation {
  EFI_STRING_ID title;
  EFI_STRING_ID text;
};

// False when the user declined, a form's check objected, or a changed variable could not be
// written; in the last two cases the user has been told.
bool SaveAllVariables(std::optional<Confirmation> confirmation);

// Tells the user that not everything could be stored.
void ReportSaveFailure();

// Both ask first, and return whether setup is to end; the caller quits.
bool SaveAndExit();
bool DiscardAndExit();

// Asks, then goes back to the stored values.
void DiscardChanges();

// Puts every question on its default; EFI_ABORTED when declined. This is also the built-in body of
// HookLoadDefaults.
EFI_STATUS LoadDefaults(DefaultSet set, const DefaultsQuestion* question);

// The ids that setup's exit items carry.
enum class ExitAction : uint16_t {
  kSaveAndLeave = 1,  // without a reset
  kDiscardAndExit = 2,
  kSave = 3,
  kDiscard = 4,
  kLoadDefaults = 5,  // through the hook: also what F9 does
  kSaveUserDefaults = 6,
  kRestoreUserDefaults = 7,
  kSaveAndExit = 9,
  kDiscardAndReset = 10,
};
// Asks, acts, and quits through the view where the action ends setup. Other ids do nothing.
void RunExitAction(ExitAction action);

// Carries out what a callback of `form_set` asked for; ignored without an application. Returns true
// when the form's edits were discarded.
bool HandleActionRequest(EFI_BROWSER_ACTION_REQUEST request, EFI_HII_HANDLE form_set);

// The questions of a page and of all its submenus.
EFI_STATUS SavePageValues(uint16_t page);
void DiscardPageValues(uint16_t page);

}  // namespace parlen
