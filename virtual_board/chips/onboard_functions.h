// The board's HD-audio controller and its codec's jacks, its network controller's link, and the
// management engine's firmware status, at their configuration functions and registers.
#pragma once

#include <cstdint>

#include "platform/bytes.h"

namespace parlen::virtual_board {

// True when the place belongs to one of them; then `value` was read or written.
bool AccessOnboardConfig(bool write, uint8_t bus, uint8_t device, uint8_t function, uint16_t reg,
                         MutableByteView value);
bool AccessOnboardMemory(bool write, uint64_t address, MutableByteView value);

// Makes the engine's interface answer, with this host firmware status.
void SetEngineFirmwareStatus(uint32_t status);

}  // namespace parlen::virtual_board
