// The one way to the machine's ports, registers and processor.
#pragma once

#include <cstdint>

#include "uefi/vendor/board_hardware.h"

namespace parlen {

// T is uint8_t, uint16_t or uint32_t.
template <typename T>
T ReadPort(uint16_t port);
template <typename T>
void WritePort(uint16_t port, T value);
// Device registers and low memory, by physical address.
template <typename T>
T ReadMmio(uint64_t address);
template <typename T>
void WriteMmio(uint64_t address, T value);

CpuidResult ReadCpuid(uint32_t leaf);
[[noreturn]] void HaltMachine();

inline constexpr uint16_t kAcpiIoBase = 0x400;
inline constexpr uint64_t kPciExpressBase = 0x60000000;

uint8_t ReadPciConfig8(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg);
uint16_t ReadPciConfig16(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg);
uint32_t ReadPciConfig32(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg);

// Makes the chipset decode the ACPI registers at kAcpiIoBase, unless it already decodes them.
void EnableAcpiIo();
// Busy waits on the ACPI power-management timer.
void StallMicroseconds(uint64_t microseconds);
void StallTimerTicks(uint64_t ticks);

}  // namespace parlen
