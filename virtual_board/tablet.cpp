#include "virtual_board/tablet.h"

#include "platform/bytes.h"
#include "uefi/services.h"
#include "uefi/usb.h"

namespace parlen::virtual_board {
namespace {

using ReportHandler = void (*)(const TabletReport&);

EFI_STATUS EFIAPI OnTransfer(void* data, size_t size, void* handler, uint32_t error) {
  if (error || !data) return EFI_DEVICE_ERROR;
  if (const auto report = Load<TabletReport>({static_cast<const uint8_t*>(data), size})) {
    reinterpret_cast<ReportHandler>(handler)(*report);
  }
  return EFI_SUCCESS;
}

bool Listen(EFI_USB_IO_PROTOCOL* usb, ReportHandler handler) {
  EFI_USB_INTERFACE_DESCRIPTOR interface{};
  EFI_USB_ENDPOINT_DESCRIPTOR endpoint{};
  if (!usb || Failed(usb->UsbGetInterfaceDescriptor(usb, &interface))) return false;
  // Keyboards and relative mice name a boot protocol; a tablet has none.
  if (interface.InterfaceClass != USB_CLASS_HID || interface.InterfaceProtocol != 0) return false;
  if (Failed(usb->UsbGetEndpointDescriptor(usb, 0, &endpoint))) return false;
  return !Failed(usb->UsbAsyncInterruptTransfer(usb, endpoint.EndpointAddress, true,
                                                endpoint.Interval, endpoint.MaxPacketSize,
                                                OnTransfer, reinterpret_cast<void*>(handler)));
}

}  // namespace

bool ListenToTablets(ReportHandler on_report) {
  bool found = false;
  for (EFI_HANDLE handle : LocateHandles(EFI_USB_IO_PROTOCOL::kGuid)) {
    found |= Listen(HandleProtocol<EFI_USB_IO_PROTOCOL>(handle), on_report);
  }
  return found;
}

}  // namespace parlen::virtual_board
