// Lookups in the firmware's tables and handle database.
#pragma once

#include "uefi/firmware_services.h"

namespace parlen {

// Null when the system table has no such entry.
void* GetConfigurationTable(const EFI_GUID& guid);
// The current form of the protocol, else the older one; null without either.
EFI_UNICODE_COLLATION2_PROTOCOL* LocateUnicodeCollation();

}  // namespace parlen
