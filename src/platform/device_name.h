// The names that drivers give to the controllers they manage.
#pragma once

#include <optional>
#include <string>

#include "uefi/types.h"

namespace parlen {

// The name from a driver of `controller`; with `child`, the name that it gives to that child.
std::optional<std::u16string> GetComponentName(EFI_HANDLE controller, EFI_HANDLE child = nullptr);
// The device's own name, or the one from the nearest ancestor whose child it is.
std::optional<std::u16string> GetDeviceName(EFI_HANDLE device);

}  // namespace parlen
