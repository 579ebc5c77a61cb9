// The board's copy of the storage driver from its support CD to a USB disk, for other drivers'
// setup items.
#pragma once

#include "uefi/types.h"

namespace parlen {

struct CopyDriverProtocol {
  static constexpr EFI_GUID kGuid = Guid("05384A33-5EFE-4723-9FA3-B7B46FED0D43");

  // The folder SATADRV of the CD into the root of a USB disk that the user picks. EFI_ABORTED
  // when the user left the menu. It draws on the setup screen, so setup must be running.
  EFI_STATUS(EFIAPI* CopySataDriver)();
};
static_assert(sizeof(CopyDriverProtocol) == 8);

}  // namespace parlen
