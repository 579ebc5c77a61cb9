// The board's PCI data, as a firmware file holds it: the tag is found anywhere, and a row is read
// only when it lies whole inside the section, whatever row number a device record names.
#include <cstdlib>
#include <cstring>

#include "board/board_support.h"

using namespace parlen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first four bytes are a row number as a PCI device record would hold it.
  if (size < sizeof(uint32_t)) return 0;
  uint32_t asked = 0;
  std::memcpy(&asked, data, sizeof asked);
  const ByteView section(data + sizeof asked, size - sizeof asked);
  const auto pci_data = BoardPciData::Find(section);
  if (!pci_data) return 0;
  constexpr uint64_t kRowSize = 345;
  for (const uint32_t row : {uint32_t{0}, uint32_t{1}, asked, asked + 1, uint32_t{0xFFFFFFFF}}) {
    const auto code = pci_data->SlotCodeOfRow(row);
    if (code && (row + uint64_t{1}) * kRowSize > section.size()) std::abort();
  }
  return 0;
}
