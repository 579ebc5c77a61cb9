// Lets another driver, such as one that boots early, look at the POST hot keys and quiet the POST.
#pragma once

#include "uefi/types.h"

namespace parlen {

struct PostHotKeyProtocol {
  static constexpr EFI_GUID kGuid = Guid("42544F90-B0C2-42F2-884D-2769AE6599C5");

  // EFI_NOT_READY while no key has asked for setup or chosen a boot flow.
  EFI_STATUS(EFIAPI* PollHotKeysNow)(bool* SetupRequested, uint32_t* BootFlow);
  EFI_STATUS(EFIAPI* CloseHotKeyPollTimer)();
  EFI_STATUS(EFIAPI* StopHddSecurity)();
};

}  // namespace parlen
