// The named boot slots as the user meets them: bound in setup, and offered at POST.
#pragma once

#include "uefi/types.h"

namespace parlen {

// Fills the board's slot table, if it has one, and lets its pages call ConfigureBootSlot.
void AttachBootSlotProtocol();

// Binds a free slot; offers to make a bound one the default, to delete it or to rename it.
EFI_STATUS EFIAPI ConfigureBootSlot(uint8_t slot);

// Shows the picker, when it is switched on and a bound device is present, and boots the choice.
void PostBootSlotPicker();

}  // namespace parlen
