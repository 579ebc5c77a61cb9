// What the serial presence detect EEPROM of a memory module says about it: its maker, and for a
// DDR4 module its size and the JEDEC and XMP timings. Only bytes; the reading is elsewhere.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace parlen {

inline constexpr size_t kSpdSize = 512;
using SpdImage = std::array<uint8_t, kSpdSize>;

// One set of timings, in clocks but for the first two.
struct Ddr4Timings {
  uint32_t clock_mhz = 0;
  uint32_t data_rate = 0;  // MT/s, as the module is sold: 2133, not 2132.
  uint32_t cl = 0;
  uint32_t rcd = 0;
  uint32_t rp = 0;
  uint32_t ras = 0;

  bool operator==(const Ddr4Timings&) const = default;
};

// The picoseconds of one profile, as the module states them.
struct Ddr4Picoseconds {
  uint32_t tck;
  uint32_t taa;
  uint32_t trcd;
  uint32_t trp;
  uint32_t tras;
};

// All zero when tCK is 0. Latencies are rounded up as the memory standard rounds SPD times; the
// rate is the one that the module is sold as when tCK lies that close to it.
Ddr4Timings ComputeDdr4Timings(const Ddr4Picoseconds& times);

struct Ddr4Module {
  uint32_t size_mb = 0;
  Ddr4Timings jedec;
  Ddr4Timings xmp1;         // Zero without an XMP header.
  Ddr4Timings xmp2;         // Zero unless the header says that the module has it.
  uint8_t xmp_version = 0;  // High nibble major, low nibble minor.
};

struct SpdModule {
  // The JEDEC id byte of the maker, with its parity bit; 0 when the bytes name none.
  uint8_t manufacturer = 0;
  // Only for a DDR4 module whose base block passes its CRC. Another memory type, an erased or a
  // damaged EEPROM tells no size or timing that could be shown.
  std::optional<Ddr4Module> ddr4;
};

SpdModule DecodeSpd(const SpdImage& spd);

// JEDEC's CRC of an SPD block: polynomial 0x1021, starting at 0.
uint16_t SpdCrc(std::span<const uint8_t> bytes);

// The bytes that DecodeSpd reads, in rising order, so that a reader need fetch no others.
std::span<const uint16_t> UsedSpdBytes();

// With a trailing blank, except for the empty name of an unknown maker.
std::u16string_view ManufacturerName(uint8_t code);

}  // namespace parlen
