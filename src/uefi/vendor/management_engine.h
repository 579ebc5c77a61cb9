// Services of the management engine's drivers: remote management, the engine's state record and
// its menu requests.
#pragma once

#include <string_view>

#include "uefi/types.h"

namespace parlen {

// Of the engine's setup form: byte 13 offers remote assistance at POST.
inline constexpr std::u16string_view kEngineMenuSetupName = u"EngineMenuSetup";
inline constexpr EFI_GUID kEngineMenuVariableGuid = Guid("1BAD711C-D451-4241-B1F3-8537812E0C70");
inline constexpr size_t kEngineMenuSetupSize = 26;
inline constexpr size_t kAssistanceOption = 13;

struct RemoteManagementProtocol {
  static constexpr EFI_GUID kGuid = Guid("D54F49F6-0DD4-4276-B09C-DFE1FD8085F0");

  void* unused_by_setup0[3];
  bool(EFIAPI* SessionActive)();  // slot 3
  bool(EFIAPI* BootRequested)();  // slot 4
  void* unused_by_setup5;
  bool(EFIAPI* SetupRequested)();  // slot 6
  void* unused_by_setup7;
  void(EFIAPI* Boot)();  // slot 8: boots the remote request's device
  void* unused_by_setup9[2];
  bool(EFIAPI* ConsoleRedirected)();  // slot 11
};

// The protocol's interface is the engine's state record.
struct [[gnu::packed]] MeStateRecord {
  static constexpr EFI_GUID kGuid = Guid("6725E645-4A7F-9969-82EC-D18721DE5A57");
  static constexpr uint8_t kAssistanceAvailable = 0x02;  // in `assistance`
  static constexpr uint8_t kAssistanceRequested = 0x10;  // in `assistance`
  static constexpr uint8_t kEngineMenuRequested = 0x40;  // in `menu`

  uint8_t reserved0;
  uint8_t assistance;
  uint8_t menu;
  uint8_t reserved3[5];
};

struct EngineMenuRequestProtocol {
  static constexpr EFI_GUID kGuid = Guid("CFB33810-6E87-4284-B203-A66ABE07F6E8");

  void* unused_by_setup[8];
  // Non-zero: the engine menu is not offered on this boot.
  void(EFIAPI* GetMenuBlock)(uint32_t* Blocked);  // slot 8
};

}  // namespace parlen
