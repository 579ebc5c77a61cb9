#include "virtual_board/sio_device_status.h"

#include "platform/variables.h"

namespace parlen::virtual_board {

// The virtual PC's serial port is enabled, and its keyboard controller has a keyboard and a mouse.
void RecordSioDeviceStatus() {
  constexpr EFI_GUID kGuid = Guid("5820DE98-FC8E-4B0B-A4B9-0A940D162A7E");
  constexpr uint16_t kSerialPortA = 0x0001, kKeyboard = 0x0400, kMouse = 0x4000;
  WriteVariable(u"SIO_DEV_STATUS_VAR", kGuid, kVolatileBootVariable,
                BytesOf(uint16_t{kSerialPortA | kKeyboard | kMouse}));
}

}  // namespace parlen::virtual_board
