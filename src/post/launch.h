// Booting: an option by its number or its place in a menu, or a file wherever it is found.
// Each of these returns only when the boot failed or the loader gave up.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/device_path.h"
#include "uefi/types.h"

namespace parlen {

// `order` is the rest of BootOrder from this option on, which ranks the legacy devices.
EFI_STATUS BootOptionByNumber(uint16_t number, std::span<const uint16_t> order = {});
// With `expand`, each device of a legacy option has an index of its own.
EFI_STATUS BootByIndex(uint16_t index, bool expand);

EFI_STATUS BootFvApplication(const EFI_GUID& file);
EFI_STATUS BootFileOnAnyVolume(std::u16string_view file);

// Only the failures of an option are reported as status codes.
EFI_STATUS LaunchBootOption(const DevicePath& path, ByteView load_options, bool from_option);

// An empty white-on-black console without a cursor.
void ClearConsoleForBoot();

}  // namespace parlen
