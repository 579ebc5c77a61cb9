// Lookups in the firmware's tables and handle database.
#pragma once

#include <vector>

#include "uefi/types.h"

namespace parlen {

// Null when the system table has no such entry.
void* GetConfigurationTable(const EFI_GUID& guid);
// Every handle that carries the protocol.
std::vector<EFI_HANDLE> HandlesWithProtocol(const EFI_GUID& protocol);

}  // namespace parlen
