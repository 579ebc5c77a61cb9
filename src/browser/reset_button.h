// What a RESET_BUTTON does.
#pragma once

#include "browser/records.h"
#include "uefi/types.h"

namespace parlen {

// Gives every question on the button's page its value of that default store.
EFI_STATUS ResetPageToDefaults(const ControlInfo& button, uint16_t store_id);

}  // namespace parlen
