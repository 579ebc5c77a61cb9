// Named boot slots: their variables, and which of this boot's devices each stands for.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "uefi/vendor/boot_slots.h"

namespace parlen {

struct BootSlotKey {
  BootSlotKeyType type = BootSlotKeyType::kNone;
  Bytes bytes;  // A serial number or a device path.
};

struct BootSlot {
  std::u16string name;
  BootSlotKey key;
  bool is_default = false;
};

// Nothing for a free slot, and for a variable without a name or a sound key.
std::optional<BootSlot> ReadBootSlot(uint8_t slot);
// Keeps the slot's default flag. An empty name frees the slot.
EFI_STATUS WriteBootSlotVariable(uint8_t slot, std::u16string_view name, const BootSlotKey& key);
// Takes the flag from all the others.
EFI_STATUS SetDefaultBootSlot(uint8_t slot);

// A boot-now entry that has a key.
struct SlotDevice {
  uint16_t boot_now_index = 0;
  std::u16string name;
  BootSlotKey key;
};

struct BoundSlot {
  uint8_t number = 0;
  BootSlot slot;
  SlotDevice device;
};

// The slots whose device is present, in the order of their numbers.
std::vector<BoundSlot> FindBoundSlots();
// What a free slot can be bound to.
std::vector<SlotDevice> FindUnboundDevices();

void FillBootSlotRows(BootSlotProtocol& table, const std::vector<BoundSlot>& slots);

}  // namespace parlen
