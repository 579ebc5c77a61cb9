// USB descriptors and the I/O protocol of one USB interface.
#pragma once

#include "uefi/types.h"

namespace parlen {

// Lays out the USB setup packet and descriptors byte for byte, and the function table for talking
// to one interface of a device. A driver finds EFI_USB_IO_PROTOCOL by its kGuid, reads the
// interface descriptor to see whether the device suits it, then walks the endpoints and starts
// transfers. Control requests carry an EFI_USB_DEVICE_REQUEST; interrupt data arrives later
// through a callback. The descriptors are packed because their sizes on the bus are odd or
// unaligned.
struct [[gnu::packed]] EFI_USB_DEVICE_REQUEST {
  uint8_t RequestType;
  uint8_t Request;
  uint16_t Value;
  uint16_t Index;
  uint16_t Length;
};
static_assert(sizeof(EFI_USB_DEVICE_REQUEST) == 8);

struct [[gnu::packed]] EFI_USB_DEVICE_DESCRIPTOR {
  uint8_t Length;
  uint8_t DescriptorType;
  // Binary-coded decimal: 0x0200 is USB 2.0.
  uint16_t BcdUSB;
  uint8_t DeviceClass;
  uint8_t DeviceSubClass;
  uint8_t DeviceProtocol;
  uint8_t MaxPacketSize0;
  uint16_t IdVendor;
  uint16_t IdProduct;
  uint16_t BcdDevice;
  // This and the next two are string numbers for UsbGetStringDescriptor, not text; 0 means the
  // device has no such string.
  uint8_t StrManufacturer;
  uint8_t StrProduct;
  uint8_t StrSerialNumber;
  uint8_t NumConfigurations;
};
static_assert(sizeof(EFI_USB_DEVICE_DESCRIPTOR) == 18);

struct [[gnu::packed]] EFI_USB_INTERFACE_DESCRIPTOR {
  uint8_t Length;
  uint8_t DescriptorType;
  uint8_t InterfaceNumber;
  uint8_t AlternateSetting;
  uint8_t NumEndpoints;
  uint8_t InterfaceClass;
  uint8_t InterfaceSubClass;
  uint8_t InterfaceProtocol;
  uint8_t Interface;
};
static_assert(sizeof(EFI_USB_INTERFACE_DESCRIPTOR) == 9);

struct [[gnu::packed]] EFI_USB_ENDPOINT_DESCRIPTOR {
  uint8_t Length;
  uint8_t DescriptorType;
  // Bit 7 is the direction and the low four bits are the number: 0x81 is endpoint 1, towards the
  // host.
  uint8_t EndpointAddress;
  uint8_t Attributes;
  uint16_t MaxPacketSize;
  uint8_t Interval;
};
// Without packing, the alignment of MaxPacketSize would round this up to 8.
static_assert(sizeof(EFI_USB_ENDPOINT_DESCRIPTOR) == 7);

// The classes are compared with InterfaceClass, as a device may leave DeviceClass at 0 and state a
// class per interface.
inline constexpr uint8_t USB_CLASS_HID = 3;
inline constexpr uint8_t USB_CLASS_PHYSICAL = 5;
inline constexpr uint8_t USB_CLASS_MASS_STORAGE = 8;
inline constexpr uint16_t USB_US_LANG_ID = 0x0409;

// Seen from the host: EfiUsbDataIn moves data from the device into memory.
enum EFI_USB_DATA_DIRECTION : uint32_t { EfiUsbDataIn, EfiUsbDataOut, EfiUsbNoData };

using EFI_ASYNC_USB_TRANSFER_CALLBACK = EFI_STATUS(EFIAPI*)(void* Data, size_t DataLength,
                                                            void* Context, uint32_t Status);

struct EFI_USB_IO_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("2B2F68D6-0CD2-44CF-8E8B-BBA20B1B5B75");

  // Timeout is in milliseconds, and 0 waits without limit. Status gives the transfer's own result
  // bits besides the returned EFI_STATUS.
  EFI_STATUS(EFIAPI* UsbControlTransfer)(EFI_USB_IO_PROTOCOL* This, EFI_USB_DEVICE_REQUEST* Request,
                                         EFI_USB_DATA_DIRECTION Direction, uint32_t Timeout,
                                         void* Data, size_t DataLength, uint32_t* Status);
  void* UsbBulkTransfer;
  // Returns at once; InterruptCallBack then gets the data of each poll, PollingInterval
  // milliseconds apart. To stop, call again for the same endpoint with IsNewTransfer false, before
  // Context is freed.
  EFI_STATUS(EFIAPI* UsbAsyncInterruptTransfer)(EFI_USB_IO_PROTOCOL* This, uint8_t DeviceEndpoint,
                                                bool IsNewTransfer, size_t PollingInterval,
                                                size_t DataLength,
                                                EFI_ASYNC_USB_TRANSFER_CALLBACK InterruptCallBack,
                                                void* Context);
  void* UsbSyncInterruptTransfer;
  void* UsbIsochronousTransfer;
  void* UsbAsyncIsochronousTransfer;
  EFI_STATUS(EFIAPI* UsbGetDeviceDescriptor)(EFI_USB_IO_PROTOCOL* This,
                                             EFI_USB_DEVICE_DESCRIPTOR* DeviceDescriptor);
  void* UsbGetConfigDescriptor;
  EFI_STATUS(EFIAPI* UsbGetInterfaceDescriptor)(EFI_USB_IO_PROTOCOL* This,
                                                EFI_USB_INTERFACE_DESCRIPTOR* InterfaceDescriptor);
  // EndpointIndex runs from 0 to NumEndpoints - 1 and is not the address; transfers take
  // EndpointAddress from the descriptor returned.
  EFI_STATUS(EFIAPI* UsbGetEndpointDescriptor)(EFI_USB_IO_PROTOCOL* This, uint8_t EndpointIndex,
                                               EFI_USB_ENDPOINT_DESCRIPTOR* EndpointDescriptor);
  // The string is allocated from pool, and the caller frees it.
  EFI_STATUS(EFIAPI* UsbGetStringDescriptor)(EFI_USB_IO_PROTOCOL* This, uint16_t LangID,
                                             uint8_t StringID, char16_t** String);
  // TableSize is in bytes, so two languages give 4. The table stays the driver's and must not be
  // freed.
  EFI_STATUS(EFIAPI* UsbGetSupportedLanguages)(EFI_USB_IO_PROTOCOL* This, uint16_t** LangIDTable,
                                               uint16_t* TableSize);
  void* UsbPortReset;
};

}  // namespace parlen
