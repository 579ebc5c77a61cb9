#include "boot/device_serial.h"

#include "platform/ata_identity.h"
#include "platform/text.h"
#include "platform/usb_device.h"

namespace parlen {
namespace {

std::string AtaSerial(const ATA_IDENTIFY_DATA& identity) {
  // The stored keys lack the twentieth character.
  std::string serial = AtaText(identity.SerialNo).substr(0, sizeof identity.SerialNo - 1);
  serial.erase(serial.find_last_not_of(' ') + 1);
  return serial.erase(0, serial.find_first_not_of(' '));
}

std::string UsbSerial(EFI_HANDLE device) {
  const auto usb = UsbDevice::OfHandle(device);
  if (!usb) return {};
  return UnicodeToAscii(usb->ReadString(usb->descriptor().StrSerialNumber, USB_US_LANG_ID));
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
  if (const auto identity = IdentifyAtaDriveOnPath(*path)) {
    return MakeSerial(BootSlotKeyType::kAtaSerial, AtaSerial(*identity));
  }
  return MakeSerial(BootSlotKeyType::kUsbSerial, UsbSerial(device));
}

}  // namespace parlen
