/*
 * Publishes one protocol on a new handle, whose two hooks each write a line to the serial log: one
 * before a loader starts, one after it returns.
 */
#include "uefi/services.h"
#include "uefi/vendor/board_services.h"
#include "virtual_board/board_services.h"
#include "virtual_board/serial_log.h"

namespace parlen::virtual_board {
namespace {

void EFIAPI BeforeBoot() { LogToSerial("Boot notify: a loader starts"); }
void EFIAPI AfterBootReturn() { LogToSerial("Boot notify: the loader returned"); }

constexpr BootNotifyProtocol kNotify{BeforeBoot, AfterBootReturn};

}  // namespace

void InstallBootNotify() {
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &kNotify);
}

}  // namespace parlen::virtual_board
