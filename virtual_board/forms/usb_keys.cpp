#include "virtual_board/forms/usb_keys.h"

#include <algorithm>

#include "boot/usb_key.h"
#include "platform/setup_variable.h"
#include "platform/usb_device.h"
#include "uefi/services.h"

namespace parlen::virtual_board {
namespace {

bool IsDisk(EFI_HANDLE device) {
  const auto usb = UsbDevice::OfHandle(device);
  const auto interface = usb ? usb->ReadInterface() : std::nullopt;
  return interface && interface->InterfaceClass == USB_CLASS_MASS_STORAGE;
}

}  // namespace

void RegisterUsbKeys() {
  std::vector<UsbKey> keys = RegisteredUsbKeys();
  for (EFI_HANDLE device : LocateHandles(EFI_USB_IO_PROTOCOL::kGuid)) {
    const auto key = IsDisk(device) ? UsbKeyOf(device) : std::nullopt;
    if (key && std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(*key);
  }
  Bytes records;
  for (const UsbKey& key : keys) Append(records, EncodeUsbKeyRecord(key));
  WriteVariable(kUsbKeyVariableName, kBoardVariableGuid, kStoredBootVariable, records);
}

void ForgetUsbKeys() { DeleteVariable(kUsbKeyVariableName, kBoardVariableGuid); }

}  // namespace parlen::virtual_board
