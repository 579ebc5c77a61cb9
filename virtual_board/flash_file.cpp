#include "virtual_board/flash_file.h"

#include "platform/hardware.h"
#include "platform/variables.h"
#include "uefi/driver_model.h"
#include "uefi/services.h"
#include "virtual_board/settings.h"
#include "virtual_board/spi_controller.h"

namespace parlen::virtual_board {
namespace {

constexpr uint16_t kSharedMemoryVendor = 0x1AF4;
constexpr uint16_t kSharedMemoryDevice = 0x1110;
constexpr uint8_t kDevices = 32;
constexpr uint16_t kCommand = 0x04;
constexpr uint16_t kMemorySpace = 0x02;
constexpr uint16_t kMemoryBar = 0x18;  // BAR 2, 64 bits
constexpr uint64_t kBarAddressMask = ~uint64_t{0xF};

uint32_t ReadConfig32(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL& bridge, uint8_t device, uint16_t reg) {
  uint32_t value = 0xFFFFFFFF;
  bridge.Pci.Read(&bridge, EfiPciIoWidthUint32, uint64_t{device} << 16 | reg, 1, &value);
  return value;
}

}  // namespace

void AttachSharedFlashChips() {
  if (auto id = ReadVariableAs<uint32_t>(u"FlashPartId", kVirtualBoardGuid)) SetFlashPartId(*id);
  // A board setting for tests: a flash byte that does not hold what is programmed into it.
  if (auto weak = ReadVariableAs<uint32_t>(u"FlashWeakByte", kVirtualBoardGuid))
    SetWeakFlashByte(*weak);
  auto* bridge = LocateProtocol<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL>();
  if (!bridge) return;
  for (uint8_t device = 0; device < kDevices; ++device) {
    const uint32_t ids = ReadConfig32(*bridge, device, 0);
    if (ids != (uint32_t{kSharedMemoryDevice} << 16 | kSharedMemoryVendor)) continue;
    uint32_t command = ReadConfig32(*bridge, device, kCommand) | kMemorySpace;
    bridge->Pci.Write(bridge, EfiPciIoWidthUint16, uint64_t{device} << 16 | kCommand, 1, &command);
    const uint64_t base = (uint64_t{ReadConfig32(*bridge, device, kMemoryBar + 4)} << 32 |
                           ReadConfig32(*bridge, device, kMemoryBar)) &
                          kBarAddressMask;
    constexpr size_t kBothChips = 2 * kFlashChipSize;
    if (base != 0) AttachFlashChips({reinterpret_cast<uint8_t*>(base), kBothChips});
    return;
  }
}

}  // namespace parlen::virtual_board
