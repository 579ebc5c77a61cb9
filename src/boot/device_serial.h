// The serial number by which a legacy boot device is known again in a later boot.
#pragma once

#include <array>

#include "uefi/vendor/boot_slots.h"

namespace parlen {

struct DeviceSerial {
  BootSlotKeyType type = BootSlotKeyType::kNone;
  std::array<char, 32> text = {};  // Terminated, and zero from there on.
};

// Of type kNone when the device has no serial number, or an empty one.
DeviceSerial GetDeviceSerial(EFI_HANDLE device);

}  // namespace parlen
