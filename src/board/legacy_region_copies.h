// Copies of firmware tables in the legacy BIOS region below the first megabyte, for the programs
// that look for them there: the ACPI root pointer and the firmware's identity. Before a legacy
// boot the pointer's copy can be wiped again, which needs the region opened for writing.
#pragma once

#include <cstdint>

namespace parlen {

// Before an image boot.
void CopyRsdpToLegacyRegion();
void CopyBoardInfoToLegacyRegion();
// Before a legacy boot, when the board's setting asks for it and secure boot is off.
void ClearLegacyRsdpCopy();

// Opens (true) or restores (false) the write access to the legacy region, socket by socket.
void SetPciRegisterTweak(bool open);

}  // namespace parlen
