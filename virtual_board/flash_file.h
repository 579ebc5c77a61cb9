// The flash chips' file of the virtual PC: QEMU shares it as the memory of an inter-VM shared
// memory device, so what the chips hold outlives resets and can be compared with files.
#pragma once

namespace parlen::virtual_board {

// Finds the device and attaches its memory as the chips; without one there are no chips. Also
// takes the board's settings of the part's JEDEC id and of the processor signature.
void AttachSharedFlashChips();

}  // namespace parlen::virtual_board
