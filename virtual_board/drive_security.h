// ATA security for the machine's SATA disks, which have none of their own. A drive with a user
// password is locked at every start, and refuses to read and write until it is unlocked. Its
// passwords are kept in NVRAM, hashed, under its serial number; the disk image is not encrypted.
#pragma once

#include <string_view>

namespace parlen::virtual_board {

// For the disks that are connected by now.
void InstallDriveSecurity();

// Whether a drive of that description (see DescribeDrive) is locked, so its volumes cannot be seen.
bool IsDriveLocked(std::u16string_view description);

}  // namespace parlen::virtual_board
