// Starting the machine's devices, and the drivers that come with them or from Driver####.
#pragma once

namespace parlen::virtual_board {

// Enumerates PCI, has the ACPI tables made, ends the trusted phase, and starts the option ROMs.
void FinishPlatformStart();

// Connects every controller, and makes every keyboard and screen a part of the system console.
void ConnectAllWithConsoles();

// Starts the active entries of DriverOrder.
void StartOptionalDrivers();

}  // namespace parlen::virtual_board
