// The user-default profiles, for the board's setup items: named copies of the settings, kept in
// NVRAM slots or in files on a disk.
#pragma once

#include "uefi/types.h"

namespace parlen {

inline constexpr uint64_t kProfileSlotCount = 4;
// Of the board's serial-port settings, "PNP0501_0_NV", which a profile holds.
inline constexpr EFI_GUID kSerialPortSetupGuid = Guid("560BF58A-1E0D-4D7E-953F-2980A261E031");

struct ProfileProtocol {
  static constexpr EFI_GUID kGuid = Guid("ED3A6B78-28A0-40C9-9781-24A0B9A84104");

  EFI_STATUS(EFIAPI* SaveUserDefault)(uint64_t slot);
  EFI_STATUS(EFIAPI* LoadUserDefault)(uint64_t slot);
  // Null until setup has started.
  EFI_STATUS(EFIAPI* SaveProfileToDisk)();
  EFI_STATUS(EFIAPI* LoadProfileFromDisk)();
};

}  // namespace parlen
