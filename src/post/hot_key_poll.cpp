#include "post/hot_key_poll.h"

#include <utility>

#include "boot/flow_state.h"
#include "boot/hot_keys.h"
#include "graphics/pointer.h"
#include "platform/events.h"
#include "platform/hii_strings.h"
#include "platform/hooks.h"
#include "platform/module_state.h"
#include "platform/post_state.h"
#include "post/boot_flow_table.h"
#include "post/post_images.h"
#include "post/post_screen.h"
#include "post/post_services.h"
#include "resources/string_ids.h"
#include "uefi/services.h"
#include "ui/graphical_ui.h"

namespace parlen {
namespace {

constexpr uint8_t kPs2Delete = 0x53;  // also the number pad's, whatever Num Lock makes of it
constexpr uint32_t kSetupHotKeyCode = 0x8101;

struct HotKeyPollState {
  bool boot_menu_announced = false;
};

std::optional<KeyCodeData> ReadWholeKey(KeyCodeProtocol& service) {
  KeyCodeData data{};
  if (Failed(service.ReadKey(&service, &data))) return std::nullopt;
  const bool partial = (data.state.KeyToggleState & EFI_KEY_STATE_EXPOSED) &&
                       data.key.ScanCode == SCAN_NULL && data.key.UnicodeChar == 0;
  return partial ? std::nullopt : std::optional(data);
}

bool IsPlainKey(const KeyCodeData& data, uint16_t scan_code) {
  return data.key.UnicodeChar == 0 && data.key.ScanCode == scan_code &&
         ShiftStateMatches(data.state.KeyShiftState, 0);
}

bool CheckBoardHotKeys(const KeyCodeData& data) {
  for (const BoardHotKeyLookup lookup : FlowHost().board_hot_keys) {
    if (const BootFlowHandler handler = lookup(data)) {
      SetBoardHotKeyHandler(handler);
      return true;
    }
  }
  return false;
}

void LeaveQuietBoot() {
  Post().quiet_boot = false;
  HideMouse();
  StopAnimationsAndClear();
  HookLeaveQuietBoot();
  RedrawPostScreen();
}

void ActOnKey(const KeyCodeData& data) {
  FlowState& flow = Flow();
  if (IsPlainKey(data, SCAN_DELETE) || IsPlainKey(data, SCAN_F2) ||
      data.ps2_scan_code == kPs2Delete) {
    if (!std::exchange(flow.enter_setup_requested, true))
      ReportStatusCode(StatusCodeType::kProgress, kSetupHotKeyCode);
  } else if (IsPlainKey(data, SCAN_F11)) {
    if (!std::exchange(State<HotKeyPollState>().boot_menu_announced, true))
      PostMessage(GetOwnString(strings::kEnteringBootMenu));
    flow.chosen_boot_flow = BootFlow::kBootMenu;
  } else if (const auto option = FindBootHotKey(data.key.ScanCode, data.key.UnicodeChar,
                                                data.state.KeyShiftState)) {
    flow.chosen_boot_flow = BootFlow::kHotKeyOption;
    flow.hot_key_option = option;
  } else if (CheckBoardHotKeys(data)) {
    flow.chosen_boot_flow = BootFlow::kBoardHotKey;
  } else if (data.key.UnicodeChar == u'\t' && data.key.ScanCode == SCAN_NULL && Post().quiet_boot) {
    LeaveQuietBoot();
  }
}

}  // namespace

void PollPostHotKeys() {
  auto* service = HandleProtocol<KeyCodeProtocol>(SystemTable().ConsoleInHandle);
  // The timer may come while a box reads keys, such as another driver's question before the boot
  // flow: they are the box's. The flow's own polls come between its boxes.
  const bool from_timer = CurrentPriority() > TPL_APPLICATION;
  if (!service || !SystemTable().ConIn || Flow().enter_setup_requested ||
      Flow().chosen_boot_flow != BootFlow::kNormal || (from_timer && IsGraphicalUiRunning()))
    return;
  while (const auto key = ReadWholeKey(*service)) {
    while (ReadWholeKey(*service)) {
    }
    ActOnKey(*key);
  }
}

void StopPostInput() { StopMouse(); }

void StopPostTimerOnPointer() {
  auto* pointer = MouseInterface();
  if (!pointer) return;
  PointerEvent event = PointerEvent::kNone;
  pointer->Poll(pointer);
  pointer->GetButtonEvent(pointer, &event);
}

}  // namespace parlen
