// What the parts of the freestanding runtime share. The runtime stands in for the C and C++
// libraries in a firmware image; host builds do not have it.
#pragma once

#include <cstdint>

#include "uefi/system_table.h"

namespace parlen::runtime {

// Valid from the first instruction of the image's entry point, before any module state exists.
EFI_BOOT_SERVICES& Services();

// Error status codes of a boot-service driver, from the PI standard.
enum class FatalError : uint32_t {
  kIllegalSoftwareState = 0x03050007,
  kOutOfResources = 0x03050005,
};

// Reports the error and stops the machine, so that nothing half-done reaches NVRAM.
[[noreturn]] void Halt(FatalError error);

}  // namespace parlen::runtime
