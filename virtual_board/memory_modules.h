// The memory modules in the virtual board's slots, and the SPD EEPROM that each one carries.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "platform/bytes.h"

namespace parlen::virtual_board {

// One speed at which a module runs, as its EEPROM states it: times in picoseconds.
struct ModuleProfile {
  uint16_t rate;  // MT/s, as the module is sold.
  uint32_t tck;
  uint32_t taa;
  uint32_t trcd;
  uint32_t trp;
  uint32_t tras;
  uint32_t trc;
  uint32_t trfc;
  uint32_t trrd_s;
  uint32_t trrd_l;
  uint32_t tfaw;
  uint32_t tccd_l;
  uint16_t millivolts;
};

struct MemoryModule {
  uint8_t maker_bank;    // JEDEC's count of continuation codes, with its parity bit.
  uint8_t maker;         // The JEDEC id byte with its parity bit.
  uint8_t density;       // SPD byte 4: die density and banks.
  uint8_t package;       // SPD byte 6.
  uint8_t organisation;  // SPD byte 12: ranks and device width.
  std::string_view part_number;
  ModuleProfile jedec;
  std::optional<ModuleProfile> xmp1;
  std::optional<ModuleProfile> xmp2;
};

// Channel by channel, slot by slot: A1, A2, B1, B2 on the first controller, C1 to D2 on the other.
inline constexpr size_t kMemorySlots = 8;
std::span<const std::optional<MemoryModule>, kMemorySlots> InstalledModules();
// Those that the virtual PC has in its slots: all, unless the board setting "MemorySlots" (one bit
// a slot, A1 first, set for a slot that keeps its module) takes some out.
std::span<const std::optional<MemoryModule>, kMemorySlots> FittedModules();

// The 512 bytes of a module's EEPROM, with their checksums.
std::array<uint8_t, 512> BuildSpdImage(const MemoryModule& module);

// The module's size in MB, as the board's memory training finds it.
uint32_t ModuleSizeMb(const MemoryModule& module);

// The slowest tCK of the DDR4-2133 and DDR4-1866 speed bins.
inline constexpr uint32_t kTck2133 = 938;
inline constexpr uint32_t kTck1866 = 1071;

}  // namespace parlen::virtual_board
