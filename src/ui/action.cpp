#include "ui/action.h"

#include <iterator>

#include "platform/hooks.h"
#include "uefi/services.h"
#include "ui/ui_host.h"

namespace parlen {
namespace {

constexpr uint64_t kTickPeriod = Milliseconds(100);
constexpr uint64_t kKeyWait = Milliseconds(50);
constexpr uint64_t kTimerUnitsPerMicrosecond = 10;

bool IsBlank(const KeyCodeData& data) {
  return data.key.ScanCode == 0 && data.key.UnicodeChar == 0;
}

// A modifier or a lock key on its own.
bool IsPartialKey(const KeyCodeData& data) {
  return (data.state.KeyToggleState & EFI_KEY_STATE_EXPOSED) != 0 && IsBlank(data);
}

// False when the time ran out. Takes its time even without a keyboard, or the loops would spin.
bool WaitForKeyEvent(const KeyCodeProtocol* service) {
  if (const auto timer = CreateTimerEvent(TimerRelative, kKeyWait)) {
    EFI_EVENT events[] = {service ? service->WaitForKey : timer->get(), timer->get()};
    size_t fired = 0;
    if (CurrentPriority() == TPL_APPLICATION &&
        !Failed(BootServices().WaitForEvent(std::size(events), events, &fired))) {
      return fired == 0;
    }
  }
  // Another driver may show a box from a notification, where waiting for events is refused.
  BootServices().Stall(kKeyWait / kTimerUnitsPerMicrosecond);
  return true;
}

std::optional<KeyCodeData> ReadKey(KeyCodeProtocol& service) {
  KeyCodeData key{};
  if (Failed(service.ReadKey(&service, &key)) || IsPartialKey(key)) return std::nullopt;
  return key;
}

// One key a call. Keys typed during a slow redraw wait their turn: each was meant, the letters of a
// word as much as a second arrow key.
std::optional<KeyCodeData> WaitForKey() {
  auto* service = HandleProtocol<KeyCodeProtocol>(SystemTable().ConsoleInHandle);
  if (!WaitForKeyEvent(service) || !service) return std::nullopt;
  return ReadKey(*service);
}

}  // namespace

bool IsLockKeyOrBlank(const KeyCodeData& data) {
  const EFI_KEY key = data.physical_key;
  const bool locks = key == EfiKeyCapsLock || key == EfiKeyNLck || key == EfiKeySLck;
  return IsBlank(data) || (data.physical_key_valid && locks);
}

UiAction ActionRecord::Code() const {
  if (is_key()) return HookKeyToAction(key);
  return is_pointer() ? HookMouseToAction(pointer) : UiAction::kNone;
}

bool ActionRecord::IsKey(EFI_INPUT_KEY wanted, uint32_t shift_state) const {
  return is_key() && key.key.ScanCode == wanted.ScanCode &&
         key.key.UnicodeChar == wanted.UnicodeChar &&
         ShiftStateMatches(key.state.KeyShiftState, shift_state);
}

Action::Action() {
  auto timer = CreateTimerEvent(TimerPeriodic, kTickPeriod, [this] { ++pending_ticks_; });
  if (timer) tick_timer_ = std::move(*timer);
  ReadPointerState();  // Where the pointer rests now is not a move.
}

EFI_STATUS Action::GetAction() {
  if (kind != ActionKind::kNone || TakeTicks()) return EFI_SUCCESS;

  if (const auto pressed = WaitForKey()) {
    key = *pressed;
    kind = ActionKind::kKey;
    return key.key.ScanCode == SCAN_F12 ? OfferCaptureKey() : EFI_SUCCESS;
  }

  const auto state = ReadPointerState();
  if (!state || (!state->moved && state->button_event == 0 && state->wheel == 0)) {
    return EFI_UNSUPPORTED;
  }
  pointer = *state;
  kind = ActionKind::kPointer;
  return EFI_SUCCESS;
}

// Never twice in a row: when drawing takes longer than a tick, the keys would not get a turn.
bool Action::TakeTicks() {
  tick_was_last_ = !tick_was_last_ && pending_ticks_ > 0;
  if (!tick_was_last_) return false;
  ticks = pending_ticks_.exchange(0);
  kind = ActionKind::kTick;
  return true;
}

EFI_STATUS Action::OfferCaptureKey() {
  UiHost* host = CurrentUiHost();
  if (host) host->HandleCaptureKey(*this);
  ClearAction();
  return host ? EFI_UNSUPPORTED : EFI_INVALID_PARAMETER;
}

}  // namespace parlen
