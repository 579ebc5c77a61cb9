// The password prompts of the POST: for setup, and for drives that are locked.
#pragma once

#include "boot/access.h"

namespace parlen {

// Whether an empty entry gives the user level, when there is no user password.
enum class EmptyEntry { kRefused, kGrantsUser };

// Gives three tries and sets the access level; a refusal stops the machine for good.
void RequireSetupPassword(EmptyEntry empty_entry);

// The built-in body of the hook at setup's entry: asks when there is an administrator password.
void PostPasswordCheck();

// From now on, each locked drive is asked for once, as it arrives. Always false.
bool RegisterHddSecurityNotify();

}  // namespace parlen
