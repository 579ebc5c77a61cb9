// The start of the driver image.
#pragma once

#include "uefi/system_table.h"

// Publishes the driver's protocols and starts watching for the consoles. On failure nothing of it
// is left behind, since the firmware then unloads the image.
extern "C" parlen::EFI_STATUS EFIAPI _ModuleEntryPoint(parlen::EFI_HANDLE image,
                                                       parlen::EFI_SYSTEM_TABLE* system_table);
