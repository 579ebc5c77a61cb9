#include <array>

#include "platform/module_state.h"
#include "uefi/services.h"
#include "uefi/vendor/board_services.h"
#include "virtual_board/board_services.h"

namespace parlen::virtual_board {
namespace {

// The generator steps its outputs by 100 kHz; its value counts those steps.
constexpr uint64_t kStep = 100'000;

struct Generator {
  std::array<ClockChannelState, 2> channels;
  bool open = false;
};

Generator& Clock() { return State<Generator>(); }

bool Valid(uint32_t channel) { return channel == 1 || channel == 2; }

void EFIAPI Round(uint32_t channel, uint64_t frequency, uint64_t* rounded, EFI_STATUS* status) {
  *status = Valid(channel) ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
  *rounded = (frequency + kStep / 2) / kStep * kStep;
}

void EFIAPI ValueOf(uint32_t channel, uint64_t frequency, uint32_t* value, EFI_STATUS* status) {
  *status = Valid(channel) ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
  *value = static_cast<uint32_t>(frequency / kStep);
}

void EFIAPI Get(uint32_t channel, ClockChannelRecord* record, EFI_STATUS* status) {
  *status = Valid(channel) && Clock().open ? EFI_SUCCESS : EFI_NOT_READY;
  if (Failed(*status)) return;
  const ClockChannelState& state = ClockChannel(channel);
  *record = {};
  record->value = state.value;
  record->setting = state.setting;
  record->mode = state.mode;
}

// Writing opens the bus itself.
void EFIAPI Set(uint32_t channel, const ClockChannelRecord* record, EFI_STATUS* status) {
  *status = Valid(channel) ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
  if (Failed(*status)) return;
  ClockChannelState& state = ClockChannel(channel);
  state.value = record->value;
  state.setting = record->setting;
  state.mode = record->mode;
  ++state.writes;
}

void EFIAPI Open(uint32_t) { Clock().open = true; }
void EFIAPI Close() { Clock().open = false; }

constexpr ClockGeneratorProtocol kGenerator{{}, Get, {}, Set, {}, Round, ValueOf};
constexpr ClockGeneratorAccessProtocol kAccess{Open, nullptr, Close};

}  // namespace

ClockChannelState& ClockChannel(uint32_t channel) { return Clock().channels[channel == 2]; }

void InstallClockGenerator() {
  // At power-on both channels run the standard 100 MHz.
  for (ClockChannelState& state : Clock().channels) state.value = 1000;
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &kGenerator);
  InstallProtocol(handle, &kAccess);
}

}  // namespace parlen::virtual_board
