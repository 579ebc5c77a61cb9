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
// Sets or clears bits of the byte at a port, leaving the others.
void SetPortBits(uint16_t port, uint8_t bits, bool set);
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
// Through the PCI-Express window.
void WritePciConfig32(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint32_t value);

// Makes the chipset decode the ACPI registers at kAcpiIoBase, unless it already decodes them.
void EnableAcpiIo();
// Busy waits on the ACPI power-management timer.
void StallMicroseconds(uint64_t microseconds);
void StallTimerTicks(uint64_t ticks);

// A time limit on the power-management timer, for a poll of a device that may never answer.
class TimerDeadline {
 public:
  static TimerDeadline InMicroseconds(uint64_t microseconds);
  explicit TimerDeadline(uint64_t ticks);

  // Reads the timer: true once the time is up, or when the timer stands still.
  bool Passed();

 private:
  uint64_t ticks_;
  uint64_t elapsed_ = 0;
  uint32_t previous_;
  uint32_t still_ = 0;
};

}  // namespace parlen
