// Setup as the user sees it, from the first page to the reset.
#pragma once

#include "uefi/types.h"

namespace parlen {

// Returns only when setup ends without a reset. A call from a program that setup itself has started
// goes back into that same setup. While a run builds or releases its pages there is nothing to go
// back into, and a second run would free them under it: such a call answers EFI_NOT_READY.
EFI_STATUS EnterSetup();
// From the start of a run of setup, be it of our pages or of another driver's forms, until it has
// released everything.
bool SetupIsRunning();

// Takes the screen and the mouse back after a boot that was started from setup has returned.
void InitSetupStyle();

}  // namespace parlen
