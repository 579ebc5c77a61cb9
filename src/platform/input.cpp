#include "platform/input.h"

#include "uefi/console.h"

namespace parlen {

bool ShiftStateMatches(uint32_t actual, uint32_t wanted) {
  constexpr uint32_t kPairs[] = {
      EFI_LEFT_SHIFT_PRESSED | EFI_RIGHT_SHIFT_PRESSED,
      EFI_LEFT_CONTROL_PRESSED | EFI_RIGHT_CONTROL_PRESSED,
      EFI_LEFT_ALT_PRESSED | EFI_RIGHT_ALT_PRESSED,
      EFI_LEFT_LOGO_PRESSED | EFI_RIGHT_LOGO_PRESSED,
  };
  for (const uint32_t pair : kPairs) {
    if ((wanted & pair) == pair && (actual & pair) != 0) actual |= pair;
  }
  return (actual | EFI_SHIFT_STATE_VALID) == (wanted | EFI_SHIFT_STATE_VALID);
}

}  // namespace parlen
