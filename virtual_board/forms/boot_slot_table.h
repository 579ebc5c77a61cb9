// The boot-slot service: a table that the setup driver fills, shown as the items of a page.
#pragma once

#include "uefi/hii.h"

namespace parlen::virtual_board {

// `package` holds the prompts of the slots' items.
void InstallBootSlotTable(EFI_HII_HANDLE package);

// The user has chosen the item of that slot.
void EditBootSlot(uint8_t slot);

}  // namespace parlen::virtual_board
