#include <algorithm>
#include <cstring>
#include <string>

#include "platform/events.h"
#include "platform/module_state.h"
#include "platform/print.h"
#include "uefi/services.h"
#include "virtual_board/board_services.h"
#include "virtual_board/serial_log.h"

namespace parlen::virtual_board {
namespace {

struct EFI_RESET_NOTIFICATION_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("9DA34AE0-EAF9-4BBF-8EC3-FD60226C44BE");
  using ResetFunction = void(EFIAPI*)(EFI_RESET_TYPE, EFI_STATUS, size_t, const void*);

  EFI_STATUS(EFIAPI* RegisterResetNotify)
  (EFI_RESET_NOTIFICATION_PROTOCOL* This, ResetFunction Function);
  EFI_STATUS(EFIAPI* UnregisterResetNotify)
  (EFI_RESET_NOTIFICATION_PROTOCOL* This, ResetFunction Function);
};

struct ResetLog {
  EFI_RESET_NOTIFICATION_PROTOCOL* notification = nullptr;
  Event exit_boot_services;
};

// A platform-specific reset's data is a terminated text and, after it, the GUID of the reset.
std::string DescribeReason(size_t size, const void* data) {
  if (!data) return "";
  const auto* text = static_cast<const char16_t*>(data);
  const size_t room = size / sizeof(char16_t);
  const size_t length = std::find(text, text + room, u'\0') - text;
  if (length == room) return "";
  std::string line = AsciiSPrint(", \"%s\"", std::u16string_view(text, length));
  if (size >= (length + 1) * sizeof(char16_t) + sizeof(EFI_GUID)) {
    EFI_GUID guid;
    std::memcpy(&guid, text + length + 1, sizeof guid);
    line += AsciiSPrint(", %g", guid);
  }
  return line;
}

void EFIAPI Log(EFI_RESET_TYPE type, EFI_STATUS, size_t size, const void* data) {
  constexpr const char* kTypes[] = {"cold", "warm", "shutdown", "platform specific"};
  const auto index = static_cast<size_t>(type);
  const char* name = index < std::size(kTypes) ? kTypes[index] : "unknown";
  const std::string reason = type == EfiResetPlatformSpecific ? DescribeReason(size, data) : "";
  LogToSerial(AsciiSPrint("Reset: type %d (%a)%a", index, name, reason));
}

// The operating system's resets run without this driver.
void Withdraw() {
  ResetLog& log = State<ResetLog>();
  if (log.notification) log.notification->UnregisterResetNotify(log.notification, Log);
  log.notification = nullptr;
}

}  // namespace

void InstallResetLog() {
  ResetLog& log = State<ResetLog>();
  log.notification = LocateProtocol<EFI_RESET_NOTIFICATION_PROTOCOL>();
  if (!log.notification || Failed(log.notification->RegisterResetNotify(log.notification, Log))) {
    log.notification = nullptr;
    return;
  }
  if (auto event = Event::Create(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Withdraw,
                                 &EFI_EVENT_GROUP_EXIT_BOOT_SERVICES))
    log.exit_boot_services = std::move(*event);
}

}  // namespace parlen::virtual_board
