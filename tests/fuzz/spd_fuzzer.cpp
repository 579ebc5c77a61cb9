// A memory module's SPD EEPROM, whatever a module or a broken one holds: the decoding reads only
// its 512 bytes and does no undefined arithmetic on them.
#include <algorithm>
#include <cstring>

#include "board/board_view/spd.h"

using namespace parlen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SpdImage spd{};
  std::memcpy(spd.data(), data, std::min(size, spd.size()));
  ManufacturerName(DecodeSpd(spd).manufacturer);
  return 0;
}
