// What the POST flow has been asked to do. Hot keys, menus, setup and the board all read and write
// it.
#pragma once

#include <cstdint>
#include <optional>

#include "uefi/types.h"

namespace parlen {

// The values of the BootFlow variable. Other drivers may store values that have no name here.
enum class BootFlow : uint32_t {
  kNormal = 0,
  kSetupOnly = 1,
  kSecuritySetup = 2,
  kFirmwareUi = 4,
  kNoWait = 5,
  kBootMenu = 6,
  kFirstOptionOnly = 7,
  kPlatformSetup = 9,
  kHotKeyOption = 10,
  kImage = 11,
  kBoardHotKey = 0x1005,
};

inline constexpr EFI_GUID kBootFlowVariableGuid = Guid("EF152FB4-7B2F-427D-BDB4-7E0A05826E64");
inline constexpr EFI_GUID kTpmBootFlowVariableGuid = Guid("B6460A49-0AC1-484F-AE58-F16EB239DB3D");

struct FlowState {
  bool enter_setup_requested = false;
  bool setup_instead_of_boot = false;    // Setup runs again whenever it returns.
  bool setup_running_from_post = false;  // SendForm is refused meanwhile.
  BootFlow chosen_boot_flow = BootFlow::kNormal;
  uint32_t post_boot_flow_depth = 0;
  uint32_t page_to_open = 0;                 // Page index for the next setup; 0 is no wish.
  std::optional<uint16_t> hot_key_option;    // The option of the Key#### that was pressed.
  std::optional<uint16_t> boot_menu_choice;  // The boot-now index that a boot menu chose.
};

FlowState& Flow();

// The "Enter Setup" button of the boot popup and of the POST tools: setup runs once the owner's
// loop, which `done` ends, has returned.
void RequestEnterSetup(bool& done);

// The BootFlow variable; kNormal when it is absent. A flow is a request for this one boot, so one
// that was stored before it does not count: it could keep the machine from ever booting again.
BootFlow ReadBootFlowVariable();
void WriteBootFlowVariable(BootFlow flow);
// The security chip's driver's request; kNormal too when an operating system can have stored it.
BootFlow ReadTpmBootFlowVariable();

}  // namespace parlen
