#include "platform/key_notify.h"

#include <array>

#include "uefi/services.h"

namespace parlen {

std::vector<uint32_t> ShiftStatesOfEachSide(uint32_t wanted) {
  constexpr std::array<uint32_t, 3> kPairs = {EFI_RIGHT_SHIFT_PRESSED | EFI_LEFT_SHIFT_PRESSED,
                                              EFI_RIGHT_CONTROL_PRESSED | EFI_LEFT_CONTROL_PRESSED,
                                              EFI_RIGHT_ALT_PRESSED | EFI_LEFT_ALT_PRESSED};
  std::vector<uint32_t> states = {wanted};
  for (const uint32_t pair : kPairs) {
    if ((wanted & pair) != pair) continue;
    const uint32_t right = pair & -pair;
    std::vector<uint32_t> split;
    for (const uint32_t state : states) {
      split.push_back(state & ~(pair & ~right));
      split.push_back(state & ~right);
    }
    states = std::move(split);
  }
  return states;
}

EFI_STATUS KeyNotification::Register(const EFI_KEY_DATA& key, EFI_KEY_NOTIFY_FUNCTION notify) {
  Withdraw();
  input_ = HandleProtocol<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL>(SystemTable().ConsoleInHandle);
  if (!input_) return EFI_UNSUPPORTED;
  EFI_STATUS status = EFI_SUCCESS;
  for (const uint32_t shift : ShiftStatesOfEachSide(key.KeyState.KeyShiftState)) {
    EFI_KEY_DATA side = key;
    side.KeyState.KeyShiftState = shift;
    void* handle = nullptr;
    status = input_->RegisterKeyNotify(input_, &side, notify, &handle);
    if (Failed(status)) break;
    if (handle) handles_.push_back(handle);
  }
  if (Failed(status)) Withdraw();
  return status;
}

void KeyNotification::Withdraw() {
  deferred_.Close();
  for (void* handle : handles_) input_->UnregisterKeyNotify(input_, handle);
  handles_.clear();
}

void KeyNotification::WithdrawLater() {
  if (handles_.empty() || deferred_) return;
  auto event = Event::Create(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, [this] { Withdraw(); });
  if (!event) return;
  deferred_ = std::move(*event);
  deferred_.Signal();
}

}  // namespace parlen
