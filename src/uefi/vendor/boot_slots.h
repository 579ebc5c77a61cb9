// The board's table of named boot slots. Its owner shows the rows; this driver fills and edits
// them.
#pragma once

#include "uefi/types.h"

namespace parlen {

inline constexpr uint8_t kBootSlotCount = 8;

// By what a slot knows its device again.
enum class BootSlotKeyType : uint8_t {
  kAtaSerial = 0,
  kUsbSerial = 1,
  kOpticalDrive = 2,
  kDevicePath = 3,
  kNone = 9,
};

using BootSlotName = char16_t[32];

// A free slot has no name.
struct BootSlotRow {
  uint8_t BootNowIndex;
  BootSlotKeyType KeyType;
  BootSlotName SlotName;
  BootSlotName DeviceName;
};
static_assert(sizeof(BootSlotRow) == 130);

struct BootSlotProtocol {
  static constexpr EFI_GUID kGuid = Guid("0924B314-BA5D-4547-AC44-1FC99E035041");

  // Supplied by the setup driver when setup is first entered.
  EFI_STATUS(EFIAPI* Configure)(uint8_t Slot);
  void(EFIAPI* Refresh)();
  BootSlotRow Rows[kBootSlotCount];
};

}  // namespace parlen
