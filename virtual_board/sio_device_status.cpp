#include "virtual_board/sio_device_status.h"

#include "platform/device_path.h"
#include "platform/variables.h"
#include "uefi/console.h"
#include "uefi/services.h"
#include "virtual_board/chips/super_io.h"

namespace parlen::virtual_board {
namespace {

// One bit a device, as the setup's board view reads them.
constexpr uint16_t kSerialPortAOn = 0x0001, kSerialPortBOn = 0x0002, kParallelPortOn = 0x0004;
constexpr uint16_t kKeyboardFound = 0x0400, kMouseFound = 0x4000;

constexpr uint32_t EisaPnpId(uint16_t id) { return uint32_t{id} << 16 | 0x41D0; }
constexpr uint32_t kPs2Keyboard = EisaPnpId(0x0303), kPs2Mouse = EisaPnpId(0x0F03);

bool SwitchedOn(uint8_t device) { return SuperIo().Register(device, SuperIoChip::kActivate) & 1; }

// A device on the keyboard controller that its driver found: a handle with the protocol on the
// device's own ACPI node.
bool Found(uint32_t acpi_id, const EFI_GUID& protocol) {
  for (const EFI_HANDLE handle : LocateHandles(protocol)) {
    const auto path = DevicePath::OfHandle(handle);
    if (!path) continue;
    for (const DevicePathNode& node : path->nodes()) {
      const auto acpi =
          node.Is(ACPI_DEVICE_PATH, ACPI_DP) ? node.As<ACPI_HID_DEVICE_PATH>() : std::nullopt;
      if (acpi && acpi->HID == acpi_id) return true;
    }
  }
  return false;
}

}  // namespace

void RecordSioDeviceStatus() {
  constexpr EFI_GUID kGuid = Guid("5820DE98-FC8E-4B0B-A4B9-0A940D162A7E");
  uint16_t status = 0;
  if (SwitchedOn(SuperIoChip::kSerialPortA)) status |= kSerialPortAOn;
  if (SwitchedOn(SuperIoChip::kSerialPortB)) status |= kSerialPortBOn;
  if (SwitchedOn(SuperIoChip::kParallelPort)) status |= kParallelPortOn;
  if (SwitchedOn(SuperIoChip::kKeyboardController)) {
    if (Found(kPs2Keyboard, EFI_SIMPLE_TEXT_INPUT_PROTOCOL::kGuid)) status |= kKeyboardFound;
    if (Found(kPs2Mouse, EFI_DEVICE_PATH_PROTOCOL::kGuid)) status |= kMouseFound;
  }
  WriteVariable(u"SIO_DEV_STATUS_VAR", kGuid, kVolatileBootVariable, BytesOf(status));
}

}  // namespace parlen::virtual_board
