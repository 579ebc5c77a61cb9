// An absolute pointing device on USB, which reports as QEMU's tablet does.
#pragma once

#include <deque>

#include "host/display.h"
#include "platform/bytes.h"
#include "uefi/usb.h"

namespace parlen::host {

class UsbTablet : public EFI_USB_IO_PROTOCOL {
 public:
  // Plugs it into the running core.
  UsbTablet();
  UsbTablet(const UsbTablet&) = delete;
  UsbTablet& operator=(const UsbTablet&) = delete;

  // Each of these sends one report.
  void PointAt(int x, int y, Resolution screen);
  void SetButtons(uint8_t buttons, bool pressed);
  void Roll(int8_t steps);

 private:
  struct [[gnu::packed]] Report {
    uint8_t buttons;
    uint16_t x;
    uint16_t y;
    int8_t wheel;
  };

  EFI_STATUS OnListen(uint8_t endpoint, bool start, size_t interval, size_t size,
                      EFI_ASYNC_USB_TRANSFER_CALLBACK callback, void* context);
  EFI_STATUS OnGetDevice(EFI_USB_DEVICE_DESCRIPTOR* descriptor);
  EFI_STATUS OnGetInterface(EFI_USB_INTERFACE_DESCRIPTOR* descriptor);
  EFI_STATUS OnGetEndpoint(uint8_t index, EFI_USB_ENDPOINT_DESCRIPTOR* descriptor);
  void Send(Report report);
  void Deliver();

  Bytes device_path_;
  Report state_{};
  std::deque<Report> reports_;
  EFI_EVENT interrupt_;
  EFI_ASYNC_USB_TRANSFER_CALLBACK callback_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace parlen::host
