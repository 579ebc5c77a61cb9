// The board's hooks that keep setup variables in order around setup and the boot: the count of
// saves, the secure-boot key state, the option key, the chipset and clock settings written after a
// save, the reset that changed options need, and the notifications around an image boot.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/setup_variable.h"

namespace parlen {

inline constexpr EFI_GUID kSetUpdateCountGuid = Guid("81C76078-BFDE-4368-9790-570914C01A65");
inline constexpr EFI_GUID kSecureBootSetupGuid = Guid("7B59104A-C00D-4158-87FF-F04D6396A915");
inline constexpr EFI_GUID kImageSecurityDatabaseGuid = Guid("D719B2CB-3D3A-4596-A3BC-DAD00E67656F");

// One byte each for dbx, dbt, db, KEK and PK.
enum class KeyState : uint8_t { kAbsent, kPresent, kDefault, kDefaultAndMore };

// After a save.
void CountSetupSaves();
void SaveOptionKeyFlag();
void ClearChipsetSetupOptionOnSave();
void UpdateBootFailureGuardOnSave();
// After defaults were loaded or changes discarded.
void UpdateSecureVarPresent();
void CopyPlatformRecordToSetup();
// At the end of the logo: F3 with Shift and Ctrl latches the board's hidden option. Always false.
bool RegisterOptionKeyNotify();
// At the first entry to setup, and before the reset that ends it.
void SnapshotSetupAtEntry();
void ReadSetupAtSetupEntry();
void ResetIfSetupChanged();
void InitDiskInfoAtSetupEntry();
// Around an image boot.
void NotifyBeforeBoot();
void NotifyAfterBootReturn();

// What the clock generator is given for the stored clock settings.
struct ClockSettings {
  uint64_t frequency;  // hertz
  uint32_t mode;
  std::optional<uint8_t> setting_1;  // nothing for a code without a defined setting
  std::optional<uint8_t> setting_2;
};
ClockSettings ClockSettingsOf(uint16_t clock_value, uint8_t mode, uint8_t code_1, uint8_t code_2);

// Whether the options that changed between entry and exit need a platform reset.
bool NeedsPlatformReset(const Setup& entry, const Setup& exit);

}  // namespace parlen
