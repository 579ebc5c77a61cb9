#include "virtual_board/forms/usb_keys.h"

#include <algorithm>

#include "boot/usb_key.h"
#include "platform/setup_variable.h"
#include "uefi/services.h"
#include "uefi/usb.h"

namespace parlen::virtual_board {
namespace {

bool IsDisk(EFI_HANDLE device) {
  auto* usb = HandleProtocol<EFI_USB_IO_PROTOCOL>(device);
  EFI_USB_INTERFACE_DESCRIPTOR interface{};
  return usb && !Failed(usb->UsbGetInterfaceDescriptor(usb, &interface)) &&
         interface.InterfaceClass == USB_CLASS_MASS_STORAGE;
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
