#include "platform/usb_device.h"

#include "platform/text.h"
#include "uefi/services.h"

namespace parlen {

std::optional<UsbDevice> UsbDevice::OfHandle(EFI_HANDLE handle) {
  auto* usb = HandleProtocol<EFI_USB_IO_PROTOCOL>(handle);
  UsbDevice device(usb);
  if (!usb || Failed(usb->UsbGetDeviceDescriptor(usb, &device.descriptor_))) return std::nullopt;
  return device;
}

std::optional<UsbDevice> UsbDevice::OnPath(const DevicePath& path) {
  const auto device = LocateDevice(EFI_USB_IO_PROTOCOL::kGuid, path);
  return device ? OfHandle(device->handle) : std::nullopt;
}

std::optional<EFI_USB_INTERFACE_DESCRIPTOR> UsbDevice::ReadInterface() const {
  EFI_USB_INTERFACE_DESCRIPTOR interface{};
  if (Failed(usb_->UsbGetInterfaceDescriptor(usb_, &interface))) return std::nullopt;
  return interface;
}

std::u16string UsbDevice::ReadString(uint8_t index) const {
  uint16_t* languages = nullptr;  // Stays the bus driver's.
  uint16_t table_size = 0;
  if (index == 0 || Failed(usb_->UsbGetSupportedLanguages(usb_, &languages, &table_size)) ||
      table_size < sizeof *languages) {
    return {};
  }
  return ReadString(index, languages[0]);
}

std::u16string UsbDevice::ReadString(uint8_t index, uint16_t language) const {
  char16_t* text = nullptr;
  if (index == 0 || Failed(usb_->UsbGetStringDescriptor(usb_, language, index, &text))) return {};
  return std::u16string(TextOrEmpty(PoolPtr<char16_t>(text).get()));
}

}  // namespace parlen
