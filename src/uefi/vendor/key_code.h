// The key-code service on the console input handle: keys with their physical identity.
#pragma once

#include "uefi/console.h"

namespace parlen {

struct KeyCodeData {
  EFI_INPUT_KEY key;
  EFI_KEY_STATE state;
  EFI_KEY physical_key;
  uint8_t physical_key_valid;
  uint8_t ps2_scan_code;
  uint8_t ps2_scan_code_valid;
  uint8_t reserved;
};
static_assert(sizeof(KeyCodeData) == 20 && offsetof(KeyCodeData, ps2_scan_code) == 17);

struct KeyCodeProtocol {
  static constexpr EFI_GUID kGuid = Guid("0ADFB62D-FF74-484C-8944-F85C4BEA87A8");

  EFI_STATUS(EFIAPI* Reset)(KeyCodeProtocol* This, bool ExtendedVerification);
  EFI_STATUS(EFIAPI* ReadKey)(KeyCodeProtocol* This, KeyCodeData* Key);
  EFI_EVENT WaitForKey;
};

}  // namespace parlen
