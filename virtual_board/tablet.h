// An absolute pointing device on USB, such as QEMU's tablet.
#pragma once

#include <cstdint>

namespace parlen::virtual_board {

struct [[gnu::packed]] TabletReport {
  static constexpr uint8_t kLeftButton = 1;
  static constexpr uint8_t kRightButton = 2;
  static constexpr uint32_t kRange = 0x8000;  // Of x and y, over the whole screen.

  uint8_t buttons;
  uint16_t x;
  uint16_t y;
  int8_t wheel;  // Positive is away from the user.
};
static_assert(sizeof(TabletReport) == 6);

// Has every tablet's reports delivered, at a raised priority. False when there is no tablet.
bool ListenToTablets(void (*on_report)(const TabletReport&));

}  // namespace parlen::virtual_board
