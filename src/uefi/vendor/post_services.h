// The setup driver's services for the rest of the firmware.
#pragma once

#include "uefi/types.h"

namespace parlen {

struct PostServicesProtocol {
  static constexpr EFI_GUID kGuid = Guid("8A91B1E1-56C7-4ADC-ABEB-1C2CA1729EFF");

  EFI_STATUS(EFIAPI* PostBootFlow)();
};

}  // namespace parlen
