// Reads a module's SPD EEPROM through the SMBus of the processor's memory controller.
#pragma once

#include <cstdint>

#include "board/board_view/spd.h"
#include "platform/result.h"

namespace parlen {

// The bytes that DecodeSpd uses, the others zero. EFI_DEVICE_ERROR for an empty slot, an unknown
// slot code, or a machine without that memory controller, whose registers are then not touched.
// Slot codes: 0xA1, 0xA2, 0xB1, 0xB2 on the first controller, 0xC1 to 0xD2 on the second.
Result<SpdImage> ReadModuleSpd(uint8_t slot_code);

}  // namespace parlen
