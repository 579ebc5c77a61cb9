// The base block of the VESA E-EDID standard, as far as it names a display's preferred size.
#pragma once

#include <cstdint>

namespace parlen {

struct Edid {
  static constexpr uint8_t kHasPreferredTiming = 0x02;

  struct Axis {
    uint8_t active_low;
    uint8_t blanking_low;
    uint8_t high_nibbles;

    static Axis Of(uint32_t active) {
      return {static_cast<uint8_t>(active), 0, static_cast<uint8_t>(active >> 8 << 4)};
    }
    uint32_t active() const { return active_low | (high_nibbles >> 4) << 8; }
  };

  uint8_t identification[24];
  uint8_t features;
  uint8_t colours_and_standard_timings[29];
  // The first detailed timing.
  uint8_t pixel_clock[2];
  Axis horizontal;
  Axis vertical;
  uint8_t rest[66];
};
static_assert(sizeof(Edid) == 128);

}  // namespace parlen
