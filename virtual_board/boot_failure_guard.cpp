#include "platform/events.h"
#include "platform/module_state.h"
#include "platform/variables.h"
#include "uefi/services.h"
#include "uefi/vendor/board_services.h"
#include "virtual_board/board_services.h"
#include "virtual_board/settings.h"

namespace parlen::virtual_board {
namespace {

constexpr std::u16string_view kRecordName = u"BootFailureRecord";

struct Guard {
  BootFailureRecord record{};
  Event loader_starts;
};

}  // namespace

void InstallBootFailureGuard() {
  Guard& guard = State<Guard>();
  if (const auto stored = ReadVariableAs<BootFailureRecord>(kRecordName, kVirtualBoardGuid))
    guard.record = *stored;
  // A boot that reaches a loader has not failed.
  if (auto event = Event::Create(
          EVT_NOTIFY_SIGNAL, TPL_CALLBACK, [] { DeleteVariable(kRecordName, kVirtualBoardGuid); },
          &EFI_EVENT_GROUP_READY_TO_BOOT))
    guard.loader_starts = std::move(*event);
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &guard.record);
}

}  // namespace parlen::virtual_board
