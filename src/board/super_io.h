// The board's Super-I/O chip, reached through its configuration registers. Each register access
// stands in a configuration-mode pair of its own, so that nothing else that talks to the chip
// between two accesses finds it left open.
#pragma once

#include <cstdint>

namespace parlen {

namespace super_io {

inline constexpr uint16_t kIndexPort = 0x2E;
inline constexpr uint16_t kDataPort = 0x2F;
inline constexpr uint8_t kEnterKey = 0x87;  // written twice
inline constexpr uint8_t kExitKey = 0xAA;
inline constexpr uint8_t kLogicalDeviceRegister = 0x07;

// Logical devices and their registers that the board's code uses.
inline constexpr uint8_t kStrapDevice = 0x07;
inline constexpr uint8_t kStrapControl = 0xE0;
inline constexpr uint8_t kStrapLevels = 0xE1;
inline constexpr uint8_t kGpioDevice = 0x08;
inline constexpr uint8_t kActivate = 0x30;
inline constexpr uint8_t kGpioInput = 0xF0;  // a set bit makes its pin an input
inline constexpr uint8_t kGpioLevel = 0xF1;
inline constexpr uint8_t kDiskPowerPin = 0x01;  // "SATA_PWR_1"

}  // namespace super_io

uint8_t ReadSioRegister(uint8_t reg);
void WriteSioRegister(uint8_t reg, uint8_t value);
// Chooses the logical device whose registers from 0x30 on the next accesses reach.
void SelectSioDevice(uint8_t device);
// A read in one pair and the write in the next: keeps the bits of `keep`, then sets those of `set`.
void UpdateSioRegister(uint8_t reg, uint8_t keep, uint8_t set);
inline void SetSioBits(uint8_t reg, uint8_t bits) { UpdateSioRegister(reg, 0xFF, bits); }
inline void ClearSioBits(uint8_t reg, uint8_t bits) {
  UpdateSioRegister(reg, static_cast<uint8_t>(~bits), 0);
}

}  // namespace parlen
