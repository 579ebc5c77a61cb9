// What the board's other drivers know of the machine and publish: the processor's brand, clock and
// caches, and the USB devices on their ports, which follow plugging and unplugging.
#pragma once

namespace parlen::virtual_board {

void InstallMachineRecords();

}  // namespace parlen::virtual_board
