// The board's variables: their defaults, and what a first boot needs to find.
#pragma once

#include "platform/setup_variable.h"

namespace parlen::virtual_board {

// For the variables that only the virtual board knows.
inline constexpr EFI_GUID kVirtualBoardGuid = Guid("6E0B4D27-95C1-4A38-B7F2-1D84A35C90E6");

inline constexpr uint16_t kDefaultTimeout = 5;

// Every fan runs the Standard curve and follows the processor; this is its own curve for Customize.
inline constexpr FanSetupBlock kDefaultFan{2, 0, {40, 50, 60, 70, 80}, {30, 45, 60, 80}};

constexpr Setup DefaultSetup() {
  Setup setup{};
  setup.cpu_fan = setup.chassis_fan_1 = setup.chassis_fan_2 = setup.chassis_fan_3 = kDefaultFan;
  setup.network_boot = true;
  setup.shell_boot = true;
  setup.pointer = true;
  setup.num_lock = true;
  setup.double_click_time = 4;
  setup.picker_countdown = true;
  setup.picker_seconds = 5;
  setup.password_check = PasswordCheck::kAtSetup;
  // The Thunderbolt router behind the processor's port 0:1.1, at level 1 (the user authorises).
  setup.thunderbolt_support = true;
  setup.thunderbolt_location = 1;
  setup.thunderbolt_security = 2;
  return setup;
}

// Writes the volatile variables of every boot, and those stored ones that are missing.
void SeedVariables();

// The stored settings, or the defaults when they cannot be read.
Setup CurrentSetup();

}  // namespace parlen::virtual_board
