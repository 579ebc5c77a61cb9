// The USB side of a disk: its descriptors, and its strings in a single language.
#pragma once

#include <string>

#include "host/binding.h"
#include "host/pool.h"
#include "uefi/usb.h"

namespace parlen::test {

class FakeUsbStick : public EFI_USB_IO_PROTOCOL {
 public:
  static constexpr uint16_t kGerman = 0x0407;

  FakeUsbStick() : EFI_USB_IO_PROTOCOL{} {
    host::BindMethod<&FakeUsbStick::OnDevice>(UsbGetDeviceDescriptor);
    host::BindMethod<&FakeUsbStick::OnInterface>(UsbGetInterfaceDescriptor);
    host::BindMethod<&FakeUsbStick::OnLanguages>(UsbGetSupportedLanguages);
    host::BindMethod<&FakeUsbStick::OnString>(UsbGetStringDescriptor);
  }

  uint16_t vendor_id = 0x1234;
  uint16_t product_id = 0x5678;
  // Not English, so that code which takes the language for granted gets no strings.
  uint16_t language = kGerman;
  // An empty one is not named in the descriptor.
  std::u16string maker;
  std::u16string product;
  std::u16string serial;

 private:
  enum StringIndex : uint8_t { kNoString, kMaker, kProduct, kSerial };

  EFI_STATUS OnDevice(EFI_USB_DEVICE_DESCRIPTOR* device) {
    *device = {.IdVendor = vendor_id,
               .IdProduct = product_id,
               .StrManufacturer = maker.empty() ? kNoString : kMaker,
               .StrProduct = product.empty() ? kNoString : kProduct,
               .StrSerialNumber = serial.empty() ? kNoString : kSerial};
    return EFI_SUCCESS;
  }

  EFI_STATUS OnInterface(EFI_USB_INTERFACE_DESCRIPTOR* interface) {
    *interface = {.InterfaceClass = USB_CLASS_MASS_STORAGE};
    return EFI_SUCCESS;
  }

  EFI_STATUS OnLanguages(uint16_t** table, uint16_t* size) {
    *table = &language;
    *size = sizeof language;
    return EFI_SUCCESS;
  }

  EFI_STATUS OnString(uint16_t wanted_language, uint8_t index, char16_t** text) {
    if (wanted_language != language || index < kMaker || index > kSerial) return EFI_NOT_FOUND;
    const std::u16string& string = index == kMaker ? maker : index == kProduct ? product : serial;
    *text = host::Pool::Instance().Duplicate<char16_t>({string.c_str(), string.size() + 1});
    return *text ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
  }
};

}  // namespace parlen::test
