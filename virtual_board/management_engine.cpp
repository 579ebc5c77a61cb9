#include "uefi/vendor/management_engine.h"

#include "platform/events.h"
#include "platform/module_state.h"
#include "platform/variables.h"
#include "uefi/services.h"
#include "virtual_board/board_services.h"
#include "virtual_board/serial_log.h"
#include "virtual_board/settings.h"

namespace parlen::virtual_board {
namespace {

constexpr std::u16string_view kSetupRequestName = u"RemoteSetupRequest";

struct Engine {
  MeStateRecord state{.reserved0 = 0, .assistance = MeStateRecord::kAssistanceAvailable};
  bool setup_requested = false;
  Event ready_to_boot;
};

Engine& Me() { return State<Engine>(); }

bool EFIAPI No() { return false; }
bool EFIAPI SetupRequested() { return Me().setup_requested; }
void EFIAPI Boot() { LogToSerial("Remote management: no remote boot is pending"); }
void EFIAPI GetMenuBlock(uint32_t* blocked) { *blocked = 0; }

void ReportRequests() {
  const MeStateRecord& state = Me().state;
  if (state.menu & MeStateRecord::kEngineMenuRequested)
    LogToSerial("Management engine: the engine menu is requested");
  if (state.assistance & MeStateRecord::kAssistanceRequested)
    LogToSerial("Management engine: remote assistance is requested");
}

constexpr RemoteManagementProtocol kRemote{{}, No, No, {}, SetupRequested, {}, Boot, {}, No};
constexpr EngineMenuRequestProtocol kMenuRequest{{}, GetMenuBlock};

}  // namespace

void InstallManagementEngine() {
  Engine& engine = Me();
  // The console of a remote session asks once.
  engine.setup_requested =
      ReadVariable(kSetupRequestName, kVirtualBoardGuid).status() == EFI_SUCCESS;
  if (engine.setup_requested) DeleteVariable(kSetupRequestName, kVirtualBoardGuid);
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &kRemote);
  InstallProtocol(handle, &kMenuRequest);
  InstallProtocol(handle, &engine.state);
  // The engine shows its menu at the next start; the console tells what it was asked.
  if (auto event = Event::Create(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, ReportRequests,
                                 &EFI_EVENT_GROUP_READY_TO_BOOT))
    engine.ready_to_boot = std::move(*event);
}

}  // namespace parlen::virtual_board
