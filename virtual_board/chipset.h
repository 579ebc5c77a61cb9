// Models of the board's chips, answering at the real board's addresses: the power-management block
// behind the LPC bridge, the interrupt masks, PCI configuration and the BIOS area of low memory,
// and the chips of chips/ that answer at ports of their own.
#pragma once

#include "platform/bytes.h"

namespace parlen::virtual_board {

// Publishes the board-hardware protocol.
void InstallChipset();

inline constexpr uint64_t kBiosAreaBase = 0xF0000;

// The 64 KiB below the first megabyte, as the driver reads them.
MutableByteView BiosArea();

// How far the power-management timer has run since power-on, in its ticks of 1/3.579545 MHz.
uint64_t TimerTicks();

[[noreturn]] void Halt();

// A register access of a chip model: a write copies the value into the register, a read out of it.
inline void Transfer(bool write, MutableByteView reg, MutableByteView value) {
  write ? CopyBytes(reg, value) : CopyBytes(value, reg);
}

}  // namespace parlen::virtual_board
