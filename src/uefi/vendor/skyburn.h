// The board's firmware update from the internet, for other drivers' setup items.
#pragma once

#include "uefi/types.h"

namespace parlen {

struct SkyburnProtocol {
  static constexpr EFI_GUID kGuid = Guid("FC543115-38ED-4C12-A93C-9BCC42E8DDF6");

  // `from_setup` is 1 inside a form callback, where the network settings may hold unsaved edits.
  void(EFIAPI* RunSkyburn)(EFI_HII_HANDLE package, uint8_t from_setup);
};

}  // namespace parlen
