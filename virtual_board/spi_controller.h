// The chipset's SPI controller and the board's two flash chips behind it, modelled at their
// registers. The chips are as strict as real ones: programming only clears bits, erasing sets
// 0xFF, and a write without write-enable, to a protected chip or outside the region is refused
// with an error status and noted in the log.
#pragma once

#include <string>
#include <vector>

#include "platform/bytes.h"

namespace parlen::virtual_board {

inline constexpr size_t kFlashChipSize = 16 * 1024 * 1024;
// A 16 MiB part that the setup driver knows.
inline constexpr uint32_t kDefaultFlashPartId = 0x1840EF;

enum class FlashChip : uint8_t { kA, kB };

// Whether the controller, its top-swap byte or the flash window answers at the address.
bool IsSpiAddress(uint64_t address);
void AccessSpi(bool write, uint64_t address, MutableByteView value);

// Chip A then chip B; fewer bytes leave the chips that do not fit absent (they read all ones).
void AttachFlashChips(MutableByteView chips);
MutableByteView FlashChips();
// The chip that the window and the controller reach, as the Super-I/O's select pins choose it.
FlashChip SelectedFlashChip();
// What Read Identification answers; an unknown id stands for a part that no driver knows.
void SetFlashPartId(uint32_t jedec_id);
// A byte of weak cells, at its offset from chip A's start (chip B's bytes follow A's): it reads
// back as programmed at once, but reads erased again once its chip has programmed another page.
void SetWeakFlashByte(size_t offset);

struct SpiStatistics {
  size_t cycles = 0;
  std::vector<std::string> refusals;
};
const SpiStatistics& SpiControllerStatistics();

}  // namespace parlen::virtual_board
