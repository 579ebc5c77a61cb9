// A legacy BIOS service with a real table of the machine's drives. It cannot start 16-bit code:
// asked to boot, it reports the devices and priorities that it was given, and returns.
#pragma once

#include <vector>

#include "virtual_board/boot_devices.h"

namespace parlen::virtual_board {

// Publishes the service, and brings LegacyDevOrder up to date without disturbing the user's order.
void InstallLegacyBios();

// One for each type of drive in the table; none while the service is not installed.
std::vector<BootDevice> LegacyBootDevices();

}  // namespace parlen::virtual_board
