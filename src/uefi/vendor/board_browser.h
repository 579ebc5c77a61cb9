// The board-picture browser, for other drivers' setup items, and the system report that goes into
// a support request.
#pragma once

#include "uefi/types.h"

namespace parlen {

struct BoardBrowserProtocol {
  static constexpr EFI_GUID kGuid = Guid("1CAD0593-9785-4C4C-8BFD-3B0FA2530342");

  EFI_STATUS(EFIAPI* RunBoardBrowser)();
  // The report as a pool buffer of the caller, UCS-2 with line feeds.
  EFI_STATUS(EFIAPI* GetSystemConfigurationText)(char16_t** Text);
};

}  // namespace parlen
