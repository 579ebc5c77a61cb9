// Turns the HII database into the setup tables, and follows it while setup runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "browser/records.h"
#include "uefi/types.h"

namespace parlen {

// What a running SendForm call asked for. Its handles are then the only ones parsed.
struct SendFormRequest {
  std::vector<EFI_HII_HANDLE> handles;
  std::optional<EFI_GUID> form_set;
};
std::optional<SendFormRequest>& CurrentSendForm();
inline bool SendFormActive() { return CurrentSendForm().has_value(); }

// The first form package of a package list, checked; nothing when there is none or it is malformed.
std::optional<FormSetRecord> ExportFormPackage(EFI_HII_HANDLE handle);

// Builds the tables afresh and starts listening for form packages that come, change and go.
EFI_STATUS ParseAllFormSets();
// Stops listening, closes the refresh events and goes back to the tables of the setup-data block.
void FreeSetupData();

// A package notification is only queued. These apply the queue: a form keeps its page number, a new
// one is appended, and the page of one that is gone loses its handle and its controls. Each changed
// form set is reported through `RefreshFormSetPages`.
bool HiiNotifyPending();
// For the setup loop, when no popup or editor is open. EFI_NOT_FOUND when nothing was queued.
EFI_STATUS ProcessHiiNotifyQueue();
// For whoever called into a form driver, once it has returned: acts if that call changed a form.
void FinishPageUpdates();
void DiscardHiiNotifications();
// A driver may publish forms inside a callback and at once ask for a store of theirs. This enters
// the stores of form sets that are queued as new, with their values; their pages follow when the
// queue is applied, since the caller may still be walking the pages. False when none was entered.
bool EnterStoresOfNewFormSets();

// The device path, as text, of the driver that published a package list.
std::optional<std::u16string> GetHiiDevicePathText(EFI_HII_HANDLE handle);

}  // namespace parlen
