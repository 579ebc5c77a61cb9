#include "virtual_board/key_codes.h"

#include "platform/module_state.h"
#include "uefi/services.h"
#include "uefi/vendor/key_code.h"

namespace parlen::virtual_board {
namespace {

struct KeyCodeState {
  EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* input = nullptr;
  KeyCodeProtocol protocol{};
};

EFI_STATUS EFIAPI Reset(KeyCodeProtocol*, bool extended) {
  auto* input = State<KeyCodeState>().input;
  return input->Reset(input, extended);
}

EFI_STATUS EFIAPI ReadKey(KeyCodeProtocol*, KeyCodeData* key) {
  if (!key) return EFI_INVALID_PARAMETER;
  auto* input = State<KeyCodeState>().input;
  EFI_KEY_DATA read{};
  const EFI_STATUS status = input->ReadKeyStrokeEx(input, &read);
  // Shift has already chosen the character: "+" is a plain "+", whatever made it.
  if (read.Key.UnicodeChar >= u' ') {
    read.KeyState.KeyShiftState &= ~(EFI_LEFT_SHIFT_PRESSED | EFI_RIGHT_SHIFT_PRESSED);
  }
  *key = {};
  key->key = read.Key;
  key->state = read.KeyState;
  return status;
}

}  // namespace

void InstallKeyCodeService(bool num_lock) {
  KeyCodeState& state = State<KeyCodeState>();
  EFI_HANDLE console = SystemTable().ConsoleInHandle;
  state.input = HandleProtocol<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL>(console);
  if (!state.input) return;
  const uint8_t toggles = EFI_TOGGLE_STATE_VALID | (num_lock ? EFI_NUM_LOCK_ACTIVE : 0);
  state.input->SetState(state.input, &toggles);
  state.protocol = {Reset, ReadKey, state.input->WaitForKeyEx};
  InstallProtocol(console, &state.protocol);
}

}  // namespace parlen::virtual_board
