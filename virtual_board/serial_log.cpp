#include "virtual_board/serial_log.h"

#include <string>

#include "uefi/console.h"
#include "uefi/services.h"

namespace parlen::virtual_board {

void LogToSerial(std::string_view line) {
  const std::string text = std::string(line) + "\r\n";
  for (const EFI_HANDLE handle : LocateHandles(EFI_SERIAL_IO_PROTOCOL::kGuid)) {
    auto* serial = HandleProtocol<EFI_SERIAL_IO_PROTOCOL>(handle);
    size_t size = text.size();
    if (serial) serial->Write(serial, &size, text.data());
  }
}

}  // namespace parlen::virtual_board
