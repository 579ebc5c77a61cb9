// Published by a firmware whose chips are not where the processor's own instructions find them,
// such as a virtual board. Widths are in bytes: 1, 2 or 4.
#pragma once

#include "uefi/types.h"

namespace parlen {

struct CpuidResult {
  uint32_t eax;
  uint32_t ebx;
  uint32_t ecx;
  uint32_t edx;
};

struct BoardHardwareProtocol {
  static constexpr EFI_GUID kGuid = Guid("5C1F7A52-3B86-4D0E-9A47-6E21C8D4B093");

  uint32_t(EFIAPI* ReadPort)(BoardHardwareProtocol* This, uint16_t Port, uint8_t Width);
  void(EFIAPI* WritePort)(BoardHardwareProtocol* This, uint16_t Port, uint8_t Width,
                          uint32_t Value);
  uint32_t(EFIAPI* ReadMemory)(BoardHardwareProtocol* This, uint64_t Address, uint8_t Width);
  void(EFIAPI* WriteMemory)(BoardHardwareProtocol* This, uint64_t Address, uint8_t Width,
                            uint32_t Value);
  void(EFIAPI* Cpuid)(BoardHardwareProtocol* This, uint32_t Leaf, uint32_t Subleaf,
                      CpuidResult* Result);
  void(EFIAPI* Halt)(BoardHardwareProtocol* This);  // Does not return.
};

}  // namespace parlen
