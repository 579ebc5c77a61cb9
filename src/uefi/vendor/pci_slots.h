// The board's map of its slots: which PCI bus lies behind each slot, socket or on-board device,
// named by the board's slot codes.
#pragma once

#include "uefi/types.h"

namespace parlen {

struct PciSlotMapProtocol {
  static constexpr EFI_GUID kGuid = Guid("3E8F2A61-7C4D-4B19-A05E-92D6C13B7F48");

  // EFI_NOT_FOUND when nothing sits behind the slot.
  EFI_STATUS(EFIAPI* GetSlotBus)(PciSlotMapProtocol* This, uint8_t SlotCode, uint8_t* Bus);
};

}  // namespace parlen
