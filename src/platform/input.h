// What keys and pointer events mean to the screens.
#pragma once

#include <cstdint>

#include "uefi/vendor/key_code.h"

namespace parlen {

enum class UiAction : uint32_t {
  kNone = 0,
  kLeft = 1,
  kRight = 2,
  kUp = 3,
  kDown = 4,
  kPageUp = 5,
  kPageDown = 6,
  kNextField = 7,
  kPreviousField = 8,
  kSelect = 9,
  kIncrease = 10,
  kDecrease = 11,
  kBackspace = 12,
  kEscape = 13,
  kLetter = 14,
  kDigit = 15,
  kKeyK = 16,
  kKeyM = 17,
  kHome = 18,
  kEnd = 19,
  kPointerPress = 20,
  kPointerDrag = 21,
  kPointerRelease = 22,  // button event 9
  kDelete = 25,
  kPointerMoved = 26,
  kPointerEvent21 = 27,
  kPointerEvent22 = 28,
};

struct PointerState {
  bool moved = false;  // since the last read
  int32_t x = 0;       // canvas pixels
  int32_t y = 0;
  uint32_t button_event = 0;  // the pointer service's event code, 0 for none
  int32_t wheel = 0;          // negative is up
};

// A wanted state with both keys of a pair (left and right Shift, say) accepts either of them.
bool ShiftStateMatches(uint32_t actual, uint32_t wanted);

}  // namespace parlen
