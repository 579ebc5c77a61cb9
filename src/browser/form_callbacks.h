// Calls into the drivers that own the forms. Any of them may end with the tables rebuilt.
#pragma once

#include <cstdint>
#include <functional>

#include "uefi/hii.h"
#include "uefi/types.h"

namespace parlen {

struct ControlInfo;

// Tells the question's driver of `action`, with the current value, and keeps a value that the
// driver changed. CHANGED is sent as CHANGING and then CHANGED; a REF gets only CHANGING. This is
// the call for an interactive REF or ACTION: values change through CommitQuestionValue.
EFI_STATUS RunQuestionCallback(const ControlInfo& control, EFI_BROWSER_ACTION action);

// Visits each question of every page once, even when the visits make drivers update their forms.
void ForEachQuestion(const std::function<void(const ControlInfo&)>& visit);

// RunQuestionCallback for every interactive question of every page.
void RunControlCallbacks(EFI_BROWSER_ACTION action);

// One bare call with the question's variable as the context of BrowserCallback. Afterwards the
// driver's form updates are applied and its action request is carried out. `value` is an
// EFI_IFR_TYPE_VALUE, or the buffer itself for a value of that type.
EFI_STATUS CallConfigAccessCallback(const ControlInfo& control, EFI_BROWSER_ACTION action,
                                    uint8_t type, void* value);

// Sends CHANGED with the address of `record` as the value.
void NotifyFormChanged(EFI_HII_HANDLE form_set, EFI_QUESTION_ID question, const void* record);

}  // namespace parlen
