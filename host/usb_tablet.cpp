#include "host/usb_tablet.h"

#include <algorithm>
#include <utility>

#include "host/events.h"
#include "host/handles.h"
#include "host/path_bytes.h"

namespace parlen::host {
namespace {

constexpr uint8_t kControllerDevice = 0x1D;
constexpr uint8_t kInputEndpoint = 0x81;
constexpr uint8_t kInterruptTransfer = 3;

// The middle of that pixel, on the tablet's scale.
uint16_t Scale(int pixel, int pixels) {
  constexpr int kRange = 0x8000;
  return (2 * std::clamp(pixel, 0, pixels - 1) + 1) * kRange / (2 * pixels);
}

}  // namespace

UsbTablet::UsbTablet()
    : EFI_USB_IO_PROTOCOL{},
      interrupt_(Events::Instance().CreateNotifyEvent(TPL_CALLBACK, [this] { Deliver(); })) {
  BindStatus<EFI_UNSUPPORTED>(UsbControlTransfer);
  BindMethod<&UsbTablet::OnListen>(UsbAsyncInterruptTransfer);
  BindMethod<&UsbTablet::OnGetDevice>(UsbGetDeviceDescriptor);
  BindMethod<&UsbTablet::OnGetInterface>(UsbGetInterfaceDescriptor);
  BindMethod<&UsbTablet::OnGetEndpoint>(UsbGetEndpointDescriptor);
  BindStatus<EFI_NOT_FOUND>(UsbGetStringDescriptor);
  BindStatus<EFI_NOT_FOUND>(UsbGetSupportedLanguages);
  std::vector<PathNode> nodes = PciFunction(kControllerDevice, 0);
  nodes.push_back({MESSAGING_DEVICE_PATH, MSG_USB_DP, {0, 0}});
  device_path_ = MakePath(nodes);
  Handles& handles = Handles::Instance();
  handles.Install(this, handles.Install(AsPath(device_path_)));
}

void UsbTablet::PointAt(int x, int y, Resolution screen) {
  state_.x = Scale(x, screen.width);
  state_.y = Scale(y, screen.height);
  Send(state_);
}

void UsbTablet::SetButtons(uint8_t buttons, bool pressed) {
  state_.buttons = pressed ? state_.buttons | buttons : state_.buttons & ~buttons;
  Send(state_);
}

void UsbTablet::Roll(int8_t steps) { Send({state_.buttons, state_.x, state_.y, steps}); }

void UsbTablet::Send(Report report) {
  reports_.push_back(report);
  Events::Instance().SignalSoon(interrupt_);
}

void UsbTablet::Deliver() {
  for (Report& report : std::exchange(reports_, {})) {
    if (callback_) callback_(&report, sizeof report, context_, 0);
  }
}

EFI_STATUS UsbTablet::OnListen(uint8_t endpoint, bool start, size_t, size_t size,
                               EFI_ASYNC_USB_TRANSFER_CALLBACK callback, void* context) {
  if (endpoint != kInputEndpoint || (start && size < sizeof(Report))) return EFI_INVALID_PARAMETER;
  callback_ = start ? callback : nullptr;
  context_ = context;
  return EFI_SUCCESS;
}

EFI_STATUS UsbTablet::OnGetDevice(EFI_USB_DEVICE_DESCRIPTOR* descriptor) {
  *descriptor = {.Length = sizeof *descriptor, .NumConfigurations = 1};
  return EFI_SUCCESS;
}

EFI_STATUS UsbTablet::OnGetInterface(EFI_USB_INTERFACE_DESCRIPTOR* descriptor) {
  *descriptor = {.Length = sizeof *descriptor, .NumEndpoints = 1, .InterfaceClass = USB_CLASS_HID};
  return EFI_SUCCESS;
}

EFI_STATUS UsbTablet::OnGetEndpoint(uint8_t index, EFI_USB_ENDPOINT_DESCRIPTOR* descriptor) {
  if (index != 0) return EFI_NOT_FOUND;
  *descriptor = {.Length = sizeof *descriptor,
                 .EndpointAddress = kInputEndpoint,
                 .Attributes = kInterruptTransfer,
                 .MaxPacketSize = 8,
                 .Interval = 10};
  return EFI_SUCCESS;
}

}  // namespace parlen::host
