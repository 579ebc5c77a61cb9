// The virtual board: what a board maker would put around the setup driver. It is the firmware's
// boot manager, gives the vendor services, and hands the POST over to the driver.
#pragma once

#include "uefi/system_table.h"

extern "C" parlen::EFI_STATUS EFIAPI VirtualBoardEntry(parlen::EFI_HANDLE image,
                                                       parlen::EFI_SYSTEM_TABLE* system_table);
