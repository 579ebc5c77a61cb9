#include "boot/device_serial.h"

#include "platform/device_path.h"
#include "platform/text.h"
#include "uefi/services.h"
#include "uefi/storage.h"
#include "uefi/usb.h"

namespace parlen {
namespace {

std::optional<std::string> AtaSerial(const DevicePath& path) {
  const auto disk = LocateDevice(EFI_DISK_INFO_PROTOCOL::kGuid, path);
  auto* info = disk ? HandleProtocol<EFI_DISK_INFO_PROTOCOL>(disk->handle) : nullptr;
  ATA_IDENTIFY_DATA identity{};
  uint32_t size = sizeof identity;
  if (!info || Failed(info->Identify(info, &identity, &size))) return std::nullopt;

  // The stored keys lack the twentieth character.
  std::string serial;
  for (size_t i = 0; i + 1 < sizeof identity.SerialNo && identity.SerialNo[i ^ 1] != 0; ++i) {
    serial.push_back(identity.SerialNo[i ^ 1]);
  }
  serial.erase(serial.find_last_not_of(' ') + 1);
  return serial.erase(0, serial.find_first_not_of(' '));
}

std::string UsbSerial(EFI_HANDLE device) {
  auto* usb = HandleProtocol<EFI_USB_IO_PROTOCOL>(device);
  EFI_USB_DEVICE_DESCRIPTOR descriptor{};
  char16_t* serial = nullptr;
  if (!usb || Failed(usb->UsbGetDeviceDescriptor(usb, &descriptor)) ||
      descriptor.StrSerialNumber == 0 ||
      Failed(
          usb->UsbGetStringDescriptor(usb, USB_US_LANG_ID, descriptor.StrSerialNumber, &serial))) {
    return {};
  }
  return UnicodeToAscii(TextOrEmpty(PoolPtr<char16_t>(serial).get()));
}

DeviceSerial MakeSerial(BootSlotKeyType type, std::string_view text) {
  DeviceSerial serial;
  text.copy(serial.text.data(), serial.text.size() - 1);
  if (serial.text.front() != 0) serial.type = type;
  return serial;
}

}  // namespace

DeviceSerial GetDeviceSerial(EFI_HANDLE device) {
  const auto path = DevicePath::OfHandle(device);
  if (!path) return {};
  // A USB disk has disk information too, but cannot identify itself.
  if (const auto serial = AtaSerial(*path)) return MakeSerial(BootSlotKeyType::kAtaSerial, *serial);
  return MakeSerial(BootSlotKeyType::kUsbSerial, UsbSerial(device));
}

}  // namespace parlen
