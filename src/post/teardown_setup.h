// The end of a run of setup.
#pragma once

#include "uefi/types.h"

namespace parlen {

// Releases what the run built and resets the console. Returns `status`, for the caller to pass on.
EFI_STATUS TeardownSetup(EFI_STATUS status);

}  // namespace parlen
