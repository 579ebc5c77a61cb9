#include "virtual_board/pci_slots.h"

#include <array>

#include "platform/hardware.h"
#include "uefi/services.h"
#include "uefi/vendor/pci_slots.h"
#include "virtual_board/chips/gpio_block.h"

namespace parlen::virtual_board {
namespace {

// Where the board's slots and sockets hang: the root port on bus 0 that leads to each.
struct Slot {
  uint8_t code;
  uint8_t device;
  uint8_t function;
};
constexpr std::array kSlots = {
    Slot{33, 0x1C, 0},  // the M.2 socket of the SATA and PCIe lanes
    Slot{38, 0x1C, 4},  // M2_1
    Slot{42, 0x1D, 0},  // the Thunderbolt controller
    Slot{49, 0x1B, 0},  // the second M.2 socket
};

// Only a PCI-to-PCI bridge has a secondary bus; another function there has other registers at
// that place.
bool IsBridge(const Slot& slot) {
  constexpr uint16_t kVendor = 0x00, kHeaderType = 0x0E;
  constexpr uint16_t kAbsent = 0xFFFF;
  constexpr uint8_t kLayout = 0x7F, kBridgeLayout = 0x01;
  return ReadPciConfig16(0, slot.device, slot.function, kVendor) != kAbsent &&
         (ReadPciConfig8(0, slot.device, slot.function, kHeaderType) & kLayout) == kBridgeLayout;
}

EFI_STATUS EFIAPI GetSlotBus(PciSlotMapProtocol*, uint8_t code, uint8_t* bus) {
  constexpr uint16_t kSecondaryBus = 0x19;
  if (!bus) return EFI_INVALID_PARAMETER;
  for (const Slot& slot : kSlots) {
    if (slot.code != code || !IsBridge(slot)) continue;
    const uint8_t secondary = ReadPciConfig8(0, slot.device, slot.function, kSecondaryBus);
    if (secondary == 0) return EFI_NOT_FOUND;  // a bridge that was not given a bus
    *bus = secondary;
    return EFI_SUCCESS;
  }
  return code == 0 ? (*bus = 0, EFI_SUCCESS) : EFI_NOT_FOUND;
}

constexpr PciSlotMapProtocol kSlotMap{GetSlotBus};

// A card in the M.2 socket pulls the socket's presence detect low.
void PullPresenceDetects() {
  constexpr uint8_t kM2Slot = 38;
  constexpr unsigned kM2PresencePin = 9;
  uint8_t bus = 0;
  if (!Failed(GetSlotBus(nullptr, kM2Slot, &bus)) && ReadPciConfig16(bus, 0, 0, 0) != 0xFFFF)
    Gpio().SetSignal(kM2PresencePin, false);
}

}  // namespace

void InstallPciSlotMap() {
  PullPresenceDetects();
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &kSlotMap);
}

}  // namespace parlen::virtual_board
