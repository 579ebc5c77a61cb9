// The user's own defaults: a copy of the setup variables, itself kept in a variable.
#pragma once

#include "uefi/types.h"

namespace parlen {

// Passwords, the access level and the boot orders are neither stored nor restored.
EFI_STATUS SaveUserDefaults();
// Changes the working copies only. Damaged user defaults are refused whole.
EFI_STATUS RestoreUserDefaults();

}  // namespace parlen
