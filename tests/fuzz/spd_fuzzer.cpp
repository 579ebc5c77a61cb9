// A memory module's SPD EEPROM, whatever a module or a broken one holds: the decoding reads only
// its 512 bytes and does no undefined arithmetic on them.
#include <algorithm>
#include <cstring>

#include "board/board_view/spd.h"

using namespace parlen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SpdImage spd{};
  std::memcpy(spd.data(), data, std::min(size, spd.size()));
  // Hardly any input passes the CRC by chance: a byte past the image makes the base block a sound
  // DDR4 one, so that the timings are decoded too.
  if (size > spd.size() && data[spd.size()] & 1) {
    spd[2] = 0x0C;
    const uint16_t crc = SpdCrc(std::span(spd).first(126));
    spd[126] = static_cast<uint8_t>(crc);
    spd[127] = static_cast<uint8_t>(crc >> 8);
  }
  const SpdModule module = DecodeSpd(spd);
  ManufacturerName(module.manufacturer);
  return 0;
}
