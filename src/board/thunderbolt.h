// Keeps the security level of the board's Thunderbolt host router equal to the level chosen in
// setup: at setup's first entry the stored level is applied, and before setup's reset the chosen
// one, with a cold reset when the level or the router's location changed. The router is reached
// through a mailbox in its configuration space, and powered for the exchange when it is off.
#pragma once

#include <cstdint>
#include <optional>

#include "uefi/types.h"

namespace parlen {

enum class TbtLevelResult : uint8_t { kAlreadySet, kSet, kFailed };

void ApplyTbtSecurityAtSetupEntry();
void ApplyTbtSettingsAtSetupExit();

// The level option is the level plus one; the location code names the router's root port.
TbtLevelResult ApplyTbtSecurityLevel(uint8_t level_option, uint8_t location);
void SetTbtSecurityLevel(uint8_t location, uint8_t level_option);
// False when the router is absent or gone, or does not finish the command in time.
bool TbtMailboxCommand(uint8_t bus, uint8_t data, uint8_t command);
// The bus behind the root port; nothing when the port is absent or has no bus.
std::optional<uint8_t> GetTbtHostRouterBus(uint8_t device, uint8_t function);

}  // namespace parlen
