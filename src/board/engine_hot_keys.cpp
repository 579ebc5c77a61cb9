#include "board/engine_hot_keys.h"

#include "boot/flow_state.h"
#include "platform/events.h"
#include "platform/key_notify.h"
#include "platform/module_state.h"
#include "platform/setup_variable.h"
#include "uefi/services.h"
#include "uefi/vendor/console_control.h"
#include "uefi/vendor/management_engine.h"
#include "uefi/vendor/password_clear.h"
#include "uefi/vendor/post_services.h"

namespace parlen {
namespace {

constexpr EFI_GUID kBootManagerVariableGuid = Guid("B4909CF3-7B93-4751-9BD8-5BA8220B9BB2");
constexpr EFI_GUID kRemoteSetupRequestGuid = Guid("F42F3752-012E-4812-99E6-49F943048454");
constexpr EFI_GUID kTextModeRequestGroup = Guid("03FDF171-1D67-4ACE-A904-3E36D338FA74");
constexpr uint8_t kMenuHidden = 3;
constexpr uint8_t kRemoteBootRequest = 0x16;
constexpr uint16_t kAnyBootManager = 0xFFFF;

constexpr uint32_t kCtrl =
    EFI_SHIFT_STATE_VALID | EFI_RIGHT_CONTROL_PRESSED | EFI_LEFT_CONTROL_PRESSED;
constexpr uint32_t kCtrlAlt = kCtrl | EFI_RIGHT_ALT_PRESSED | EFI_LEFT_ALT_PRESSED;

struct EngineKeys {
  MeStateRecord* me_state = nullptr;
  KeyNotification menu_upper;  // Ctrl+P, until setup
  KeyNotification menu_lower;  // Ctrl+p, until either is pressed
  KeyNotification assistance;
  Event graphics_again;
};

EngineKeys& Keys() { return State<EngineKeys>(); }

MeStateRecord* MeState() {
  auto*& record = Keys().me_state;
  if (!record) record = LocateProtocol<MeStateRecord>();
  return record;
}

void Print(const char16_t* text) {
  if (auto* post = LocateProtocol<PostServicesProtocol>()) post->PostMessage(text);
}

// The engine's menu is text; the screen goes back to graphics when its driver asks.
void SwitchToTextUntilAsked() {
  auto* console = LocateProtocol<ConsoleControlProtocol>();
  ConsoleMode mode = ConsoleMode::kText;
  if (!console || Failed(console->GetMode(console, &mode, nullptr, nullptr)) ||
      mode != ConsoleMode::kGraphics)
    return;
  console->SetMode(console, ConsoleMode::kText);
  auto event = Event::Create(
      EVT_NOTIFY_SIGNAL, TPL_CALLBACK,
      [] {
        if (auto* control = LocateProtocol<ConsoleControlProtocol>())
          control->SetMode(control, ConsoleMode::kGraphics);
        Keys().graphics_again.Close();
      },
      &kTextModeRequestGroup);
  if (event) Keys().graphics_again = std::move(*event);
}

EFI_STATUS EFIAPI RequestEngineMenuOnKey(EFI_KEY_DATA*) {
  MeStateRecord* record = MeState();
  if (!record) return EFI_NOT_FOUND;
  Keys().menu_lower.WithdrawLater();
  if (record->menu & MeStateRecord::kEngineMenuRequested) return EFI_SUCCESS;
  record->menu |= MeStateRecord::kEngineMenuRequested;
  Print(u"Entering engine setup menu ......");
  SwitchToTextUntilAsked();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI RequestRemoteAssistanceOnKey(EFI_KEY_DATA*) {
  MeStateRecord* record = MeState();
  if (!record) return EFI_NOT_FOUND;
  Keys().assistance.WithdrawLater();
  record->assistance |= MeStateRecord::kAssistanceRequested;
  Print(u"Requesting remote assistance ......");
  return EFI_SUCCESS;
}

EFI_KEY_DATA KeyOf(char16_t character, uint16_t scan, uint32_t shift) {
  EFI_KEY_DATA key{};
  key.Key.UnicodeChar = character;
  key.Key.ScanCode = scan;
  key.KeyState.KeyShiftState = shift;
  return key;
}

}  // namespace

bool OfferEngineMenuHotKey() {
  auto* remote = LocateProtocol<RemoteManagementProtocol>();
  if (!remote || remote->ConsoleRedirected() || remote->SessionActive()) return false;
  const auto chipset = ReadVariableAs<ChipsetSetup>(kChipsetSetupName, kSetupVariableGuid);
  if (!chipset || chipset->engine_menu_mode == kMenuHidden) return false;
  auto* request = LocateProtocol<EngineMenuRequestProtocol>();
  if (!request) return false;
  uint32_t blocked = 0;
  request->GetMenuBlock(&blocked);
  MeStateRecord* record = MeState();
  if (blocked != 0 || !record) return false;
  if (record->menu & MeStateRecord::kEngineMenuRequested) {
    SwitchToTextUntilAsked();
    return false;
  }
  Print(u"Press <CTRL + P> to Enter engine setup menu ");
  Keys().menu_upper.Register(KeyOf(u'P', 0, kCtrl), RequestEngineMenuOnKey);
  Keys().menu_lower.Register(KeyOf(u'p', 0, kCtrl), RequestEngineMenuOnKey);
  return false;
}

bool OfferRemoteAssistanceHotKey() {
  MeStateRecord* record = MeState();
  auto* remote = LocateProtocol<RemoteManagementProtocol>();
  if (!record || !remote) return false;
  const auto setup = ReadVariable(kEngineMenuSetupName, kEngineMenuVariableGuid);
  if (!setup || setup->data.size() < kEngineMenuSetupSize || setup->data[kAssistanceOption] == 0)
    return false;
  if (!(record->assistance & MeStateRecord::kAssistanceAvailable) || remote->ConsoleRedirected() ||
      remote->SessionActive())
    return false;
  if (!HandleProtocol<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL>(SystemTable().ConsoleInHandle))
    return false;
  Print(u"Press <CTRL + ALT + F1> Remote Assistance");
  Keys().assistance.Register(KeyOf(0, SCAN_F1, kCtrlAlt), RequestRemoteAssistanceOnKey);
  return false;
}

void UnregisterMeHotKeys() {
  EngineKeys& keys = Keys();
  // Only keys that are still offered are withdrawn, and each once.
  if (!keys.assistance.registered() && !keys.menu_upper.registered() &&
      !keys.menu_lower.registered())
    return;
  Print(u"ME ProcessEnterSetup...");
  keys.assistance.Withdraw();
  keys.menu_upper.Withdraw();
  keys.menu_lower.Withdraw();
}

bool EnterSetupOnRemoteRequest() {
  auto* remote = LocateProtocol<RemoteManagementProtocol>();
  if (!remote) return false;
  if (remote->SetupRequested()) Flow().enter_setup_requested = true;
  EFI_HANDLE handle = nullptr;
  BootServices().InstallProtocolInterface(&handle, &kRemoteSetupRequestGuid, EFI_NATIVE_INTERFACE,
                                          nullptr);
  return false;
}

void RunRemoteBootRequest() {
  auto* remote = LocateProtocol<RemoteManagementProtocol>();
  if (remote && (remote->BootRequested() || remote->SessionActive())) return remote->Boot();
  auto* clear = LocateProtocol<PasswordClearRequestProtocol>();
  const PasswordClearRequest* record = nullptr;
  if (!clear || Failed(clear->GetRequest(clear, &record)) || !record) return;
  if (record->private_head[0] == kRemoteBootRequest && remote) remote->Boot();
}

void SetBootManagerOnRemoteRequest() {
  auto* remote = LocateProtocol<RemoteManagementProtocol>();
  if (!remote || !remote->BootRequested()) return;
  WriteVariable(u"BootManager", kBootManagerVariableGuid, kVolatileBootVariable,
                BytesOf(kAnyBootManager));
}

}  // namespace parlen
