// The board's fan-curve screen, for a setup item of another driver to open.
#pragma once

#include "uefi/types.h"

namespace parlen {

struct FanScreenProtocol {
  static constexpr EFI_GUID kGuid = Guid("DAF5E4F9-5FF7-47A6-B17D-569EAEDB619F");

  // Runs the screen on the setup's screen until the user leaves it. Only inside a form callback.
  EFI_STATUS(EFIAPI* ShowFanScreen)();
};

}  // namespace parlen
