#include "boot/usb_key.h"

#include <algorithm>

#include "platform/setup_variable.h"
#include "platform/usb_device.h"
#include "platform/variables.h"
#include "uefi/services.h"

namespace parlen {
namespace {

// The serial number follows, without a terminator.
struct [[gnu::packed]] UsbKeyRecord {
  uint16_t vendor;
  uint16_t product;
  uint8_t descriptor_length;  // of the serial number and these two bytes
  uint8_t descriptor_type;
};
static_assert(sizeof(UsbKeyRecord) == 6);

constexpr uint8_t kStringDescriptor = 3;
constexpr size_t kDescriptorHeadSize = 2;
constexpr size_t kLongestSerial = (UINT8_MAX - kDescriptorHeadSize) / sizeof(char16_t);

}  // namespace

std::optional<UsbKey> UsbKeyOf(EFI_HANDLE device) {
  const auto usb = UsbDevice::OfHandle(device);
  if (!usb) return std::nullopt;
  const EFI_USB_DEVICE_DESCRIPTOR& descriptor = usb->descriptor();
  UsbKey key{descriptor.IdVendor, descriptor.IdProduct,
             usb->ReadString(descriptor.StrSerialNumber)};
  if (key.serial.empty() || key.serial.size() > kLongestSerial) return std::nullopt;
  return key;
}

Bytes EncodeUsbKeyRecord(const UsbKey& key) {
  const ByteView serial = ElementBytes(key.serial);
  const auto length = static_cast<uint8_t>(kDescriptorHeadSize + serial.size());
  Bytes record;
  Append(record, BytesOf(UsbKeyRecord{key.vendor, key.product, length, kStringDescriptor}));
  Append(record, serial);
  return record;
}

std::vector<UsbKey> RegisteredUsbKeys() {
  std::vector<UsbKey> keys;
  const auto variable = ReadVariable(kUsbKeyVariableName, kBoardVariableGuid);
  if (!variable) return keys;
  ByteReader in(variable->data);
  while (const auto record = in.Read<UsbKeyRecord>()) {
    if (record->descriptor_length < kDescriptorHeadSize) break;
    const auto serial = in.Take(record->descriptor_length - kDescriptorHeadSize);
    if (!serial) break;
    if (serial->empty() || serial->size() % sizeof(char16_t) != 0) continue;
    const auto characters = LoadArray<char16_t>(*serial);
    keys.push_back({record->vendor, record->product, {characters.begin(), characters.end()}});
  }
  return keys;
}

bool UsbKeyPresent() {
  const std::vector<UsbKey> keys = RegisteredUsbKeys();
  if (keys.empty()) return false;
  const std::vector<EFI_HANDLE> devices = LocateHandles(EFI_USB_IO_PROTOCOL::kGuid);
  return std::any_of(devices.begin(), devices.end(), [&](EFI_HANDLE device) {
    return std::find(keys.begin(), keys.end(), UsbKeyOf(device)) != keys.end();
  });
}

}  // namespace parlen
