// The processor's memory controllers as the firmware sees them in configuration space: the
// function that tells where the processor's own bus lies, and on that bus the SMBus controllers
// through which the modules' SPD EEPROMs are read.
#pragma once

#include <cstdint>

#include "platform/bytes.h"

namespace parlen::virtual_board {

inline constexpr uint8_t kProcessorBus = 0xFF;

// True when the place belongs to the memory controllers; then `value` was read or written.
bool AccessMemoryController(bool write, uint8_t bus, uint8_t device, uint8_t function, uint16_t reg,
                            MutableByteView value);

}  // namespace parlen::virtual_board
