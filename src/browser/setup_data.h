// The setup-data block: the build-time image of the setup tables, a section of the driver's own
// file.
#pragma once

#include "browser/records.h"
#include "platform/bytes.h"
#include "uefi/types.h"

namespace parlen {

// Finds the block in the file that `image` was loaded from, and maps it.
EFI_STATUS LoadSetupData(EFI_HANDLE image);

// Checks a block and makes its tables the live ones. EFI_VOLUME_CORRUPTED when it is malformed.
EFI_STATUS MapSetupDataTables(ByteView block);

// The entry of the block's special-item list for the variables with this GUID, or null.
const SpecialItem* FindSpecialItem(const EFI_GUID& guid);

}  // namespace parlen
