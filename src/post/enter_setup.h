// Setup as the user sees it, from the first page to the reset.
#pragma once

#include "uefi/types.h"

namespace parlen {

// Returns only when setup ends without a reset. A call from a program that setup itself has started
// goes back into that same setup.
EFI_STATUS EnterSetup();

// Takes the screen and the mouse back after a boot that was started from setup has returned.
void InitSetupStyle();

}  // namespace parlen
