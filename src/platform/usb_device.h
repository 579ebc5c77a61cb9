// What a USB device says about itself.
#pragma once

#include <optional>
#include <string>

#include "platform/device_path.h"
#include "uefi/usb.h"

namespace parlen {

class UsbDevice {
 public:
  // Nothing unless there is such a device and it gives its descriptor.
  static std::optional<UsbDevice> OfHandle(EFI_HANDLE handle);
  // The device that the path leads to, or through.
  static std::optional<UsbDevice> OnPath(const DevicePath& path);

  const EFI_USB_DEVICE_DESCRIPTOR& descriptor() const { return descriptor_; }
  std::optional<EFI_USB_INTERFACE_DESCRIPTOR> ReadInterface() const;

  // One of the strings that the descriptor names, by default in the device's first language. Empty
  // when the device has no such string.
  std::u16string ReadString(uint8_t index) const;
  std::u16string ReadString(uint8_t index, uint16_t language) const;

 private:
  explicit UsbDevice(EFI_USB_IO_PROTOCOL* usb) : usb_(usb) {}

  EFI_USB_IO_PROTOCOL* usb_;
  EFI_USB_DEVICE_DESCRIPTOR descriptor_{};
};

}  // namespace parlen
