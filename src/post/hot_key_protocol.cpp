#include "post/hot_key_protocol.h"

#include <utility>

#include "boot/flow_state.h"
#include "boot/hdd_security.h"
#include "platform/hooks.h"
#include "platform/module_state.h"
#include "post/post_screen.h"
#include "uefi/services.h"
#include "uefi/vendor/post_hot_key.h"

namespace parlen {
namespace {

struct HotKeyProtocolState {
  EFI_HANDLE handle = nullptr;
};

EFI_STATUS EFIAPI PollHotKeysNow(bool* setup_requested, uint32_t* boot_flow) {
  if (!setup_requested || !boot_flow) return EFI_INVALID_PARAMETER;
  HookPollHotKeys();
  *setup_requested = Flow().enter_setup_requested;
  *boot_flow = static_cast<uint32_t>(Flow().chosen_boot_flow);
  return *setup_requested || *boot_flow != 0 ? EFI_SUCCESS : EFI_NOT_READY;
}

template <void (*kOperation)()>
EFI_STATUS EFIAPI Succeeding() {
  kOperation();
  return EFI_SUCCESS;
}

constexpr PostHotKeyProtocol kInterface{PollHotKeysNow, Succeeding<CloseHotKeyPollTimer>,
                                        Succeeding<StopHddSecurity>};

}  // namespace

void InstallPostHotKeyProtocol() {
  InstallProtocol(State<HotKeyProtocolState>().handle, &kInterface);
}

void UninstallPostHotKeyProtocol() {
  if (EFI_HANDLE handle = std::exchange(State<HotKeyProtocolState>().handle, nullptr))
    UninstallProtocol(handle, &kInterface);
}

}  // namespace parlen
