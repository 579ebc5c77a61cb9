#include "host/keyboard.h"

namespace parlen::host {
namespace {

// Longer than the driver takes to drop keys that were typed ahead.
constexpr Duration kScriptPace = std::chrono::milliseconds(120);

bool Matches(const EFI_KEY_DATA& wanted, const EFI_KEY_DATA& pressed) {
  const uint32_t shift_state = wanted.KeyState.KeyShiftState;
  return wanted.Key.ScanCode == pressed.Key.ScanCode &&
         wanted.Key.UnicodeChar == pressed.Key.UnicodeChar &&
         (!shift_state || shift_state == pressed.KeyState.KeyShiftState);
}

}  // namespace

Keyboard::Keyboard() {
  BindMethod<&Keyboard::OnReset>(EFI_SIMPLE_TEXT_INPUT_PROTOCOL::Reset);
  BindMethod<&Keyboard::OnRead>(ReadKeyStroke);
  BindMethod<&Keyboard::OnReset>(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL::Reset);
  BindMethod<&Keyboard::OnReadEx>(ReadKeyStrokeEx);
  BindMethod<&Keyboard::OnSetState>(SetState);
  BindMethod<&Keyboard::OnRegister>(RegisterKeyNotify);
  BindMethod<&Keyboard::OnUnregister>(UnregisterKeyNotify);
  Events& events = Events::Instance();
  WaitForKey = events.CreateWaitEvent([this] { return !buffer_.empty(); });
  WaitForKeyEx = events.CreateWaitEvent([this] { return !buffer_.empty(); });
  announce_ = events.CreateNotifyEvent(TPL_CALLBACK, [this] { NotifyWatchers(); });
}

void Keyboard::Press(Key key) {
  EFI_KEY_DATA data{};
  data.Key = {key.scan_code, key.character};
  data.KeyState.KeyShiftState = key.shift_state | EFI_SHIFT_STATE_VALID;
  data.KeyState.KeyToggleState = toggle_state_ | EFI_TOGGLE_STATE_VALID;
  buffer_.push_back(data);
  if (watchers_.empty()) return;
  unannounced_.push_back(data);
  Events::Instance().SignalSoon(announce_);
}

void Keyboard::NotifyWatchers() {
  while (!unannounced_.empty()) {
    EFI_KEY_DATA key = unannounced_.front();
    unannounced_.pop_front();
    for (const Watcher& watcher : std::list(watchers_)) {
      if (Matches(watcher.key, key)) watcher.notify(&key);
    }
  }
}

void Keyboard::Script(const std::vector<Key>& keys) {
  const bool was_idle = script_.empty();
  script_.insert(script_.end(), keys.begin(), keys.end());
  if (was_idle) ContinueScript();
}

void Keyboard::Script(std::u16string_view text) {
  Script(std::vector<Key>(text.begin(), text.end()));
}

void Keyboard::ContinueScript() {
  if (script_.empty()) return;
  Events::Instance().After(kScriptPace, [this] {
    if (buffer_.empty()) {
      Press(script_.front());
      script_.pop_front();
    }
    ContinueScript();
  });
}

EFI_STATUS Keyboard::OnReset(bool) {
  buffer_.clear();
  return EFI_SUCCESS;
}

EFI_STATUS Keyboard::OnRead(EFI_INPUT_KEY* key) {
  EFI_KEY_DATA data;
  const EFI_STATUS status = OnReadEx(key ? &data : nullptr);
  if (!Failed(status)) *key = data.Key;
  return status;
}

EFI_STATUS Keyboard::OnReadEx(EFI_KEY_DATA* key) {
  if (!key) return EFI_INVALID_PARAMETER;
  if (buffer_.empty()) {
    *key = {};
    Events::Instance().Polled();
    return EFI_NOT_READY;
  }
  *key = buffer_.front();
  buffer_.pop_front();
  return EFI_SUCCESS;
}

EFI_STATUS Keyboard::OnSetState(const uint8_t* state) {
  if (!state) return EFI_INVALID_PARAMETER;
  if (!(*state & EFI_TOGGLE_STATE_VALID)) return EFI_UNSUPPORTED;
  toggle_state_ = *state;
  return EFI_SUCCESS;
}

EFI_STATUS Keyboard::OnRegister(const EFI_KEY_DATA* key, EFI_KEY_NOTIFY_FUNCTION notify,
                                void** handle) {
  if (!key || !notify || !handle) return EFI_INVALID_PARAMETER;
  *handle = &watchers_.emplace_back(Watcher{*key, notify});
  return EFI_SUCCESS;
}

EFI_STATUS Keyboard::OnUnregister(const void* handle) {
  const size_t removed = watchers_.remove_if([&](const Watcher& each) { return &each == handle; });
  return removed ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

}  // namespace parlen::host
