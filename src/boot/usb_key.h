// USB devices that stand in for the administrator password. A key is known by its vendor, its
// product and its serial number.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "uefi/types.h"

namespace parlen {

// Under kBoardVariableGuid: the records of the registered keys, in a row.
inline constexpr std::u16string_view kUsbKeyVariableName = u"HLV_USBKEY_NAME";

struct UsbKey {
  bool operator==(const UsbKey&) const = default;

  uint16_t vendor = 0;
  uint16_t product = 0;
  std::u16string serial;  // never empty
};

// Nothing unless the handle is a USB device with a serial number.
std::optional<UsbKey> UsbKeyOf(EFI_HANDLE device);
Bytes EncodeUsbKeyRecord(const UsbKey& key);
// Every record whose serial number is of whole characters; the others are passed over. A record
// that is shorter than its descriptor's head, or that runs past the end of the variable, ends the
// list: where the next one would begin cannot be trusted.
std::vector<UsbKey> RegisteredUsbKeys();

bool UsbKeyPresent();

}  // namespace parlen
