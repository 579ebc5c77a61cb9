// The pointer service, on a USB tablet.
#pragma once

#include <cstdint>

namespace parlen::virtual_board {

// Installs nothing when the machine has no tablet. The time is in tenths of a second.
void InstallPointerService(uint8_t double_click_time);

}  // namespace parlen::virtual_board
