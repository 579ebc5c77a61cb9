// The POST from the boot manager's call on: the wait for hot keys, then setup or the boot options.
#pragma once

#include <span>

#include "uefi/types.h"
#include "uefi/vendor/key_code.h"

namespace parlen {

using BootFlowHandler = EFI_STATUS (*)();
// Gives what to run when the key is one of the board's, else null.
using BoardHotKeyLookup = BootFlowHandler (*)(const KeyCodeData& key);

// What the driver entry plugs into the flow.
struct BootFlowHost {
  // Returns only to somebody who may go on. `force` asks whatever the board's setting says.
  void (*check_password)(bool force) = [](bool) {};
  std::span<const BoardHotKeyLookup> board_hot_keys;
};
BootFlowHost& FlowHost();

// Returns only in the first-option-only flow, and from a nested call, which just runs setup.
EFI_STATUS PostBootFlow();

}  // namespace parlen
