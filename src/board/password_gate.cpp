#include "board/password_gate.h"

#include "boot/access.h"
#include "boot/flow_state.h"
#include "boot/usb_key.h"
#include "browser/variable_cache.h"
#include "platform/setup_variable.h"
#include "post/password_prompts.h"
#include "uefi/services.h"
#include "uefi/vendor/password_clear.h"
#include "ui/setup_hot_keys.h"

namespace parlen {
namespace {

constexpr std::u16string_view kBackupName = u"VyxParlenSetupBackup";
constexpr uint16_t kScanCodeOfNoKey = 0x00FF;

bool SettingAsksForPassword() {
  const auto setup = ReadSetupVariable();
  const PasswordCheck check = setup ? setup->password_check : PasswordCheck::kAtSetup;
  return check == PasswordCheck::kAtEveryBoot ||
         (check == PasswordCheck::kAtSetup && Flow().enter_setup_requested);
}

// The rest of the variable stays as it is.
EFI_STATUS StorePasswordsOf(const VyxParlenSetup& source) {
  auto stored = GetSetupVariable(variable_index::kSetupEngine);
  if (!stored || stored->size() < sizeof source)
    return SetSetupVariable(variable_index::kSetupEngine, BytesOf(source));
  CopyBytes(*stored, BytesOf(source).first(offsetof(VyxParlenSetup, quiet_boot)));
  return SetSetupVariable(variable_index::kSetupEngine, *stored);
}

Result<VyxParlenSetup> ReadBackup() {
  const auto variable = ReadVariable(kBackupName, kSetupEngineVariableGuid);
  if (!variable) return variable.error();
  const auto backup = Load<VyxParlenSetup>(variable->data);
  if (backup && variable->attributes == kStoredBootVariable) return *backup;
  // Not ours. The operating system must not get to choose the passwords by planting one.
  DeleteVariable(kBackupName, kSetupEngineVariableGuid);
  return Error{EFI_NOT_FOUND};
}

void ClearPasswords() {
  const auto stored = GetVyxParlenSetup();
  if (!stored) return;
  EFI_STATUS backed_up = ReadBackup().status();
  if (backed_up == EFI_NOT_FOUND) {
    backed_up =
        WriteVariable(kBackupName, kSetupEngineVariableGuid, kStoredBootVariable, BytesOf(*stored));
  }
  if (!Failed(backed_up)) StorePasswordsOf({});
}

void RestorePasswordsFromBackup() {
  const auto backup = ReadBackup();
  if (backup && !Failed(StorePasswordsOf(*backup)))
    DeleteVariable(kBackupName, kSetupEngineVariableGuid);
}

}  // namespace

void CheckPasswordAtEntry(bool force) {
  if (GetAccessLevel() != AccessLevel::kUndecided || !GetPasswordFlags().any()) return;
  if (!force && !SettingAsksForPassword()) return;
  if (UsbKeyPresent()) {
    SetSystemAccess(AccessLevel::kAdministrator);
  } else {
    RequireSetupPassword(EmptyEntry::kRefused);
  }
}

void RestrictSetupHotKeys() {
  const PasswordFlags installed = GetPasswordFlags();
  if (GetAccessLevel() != AccessLevel::kAdministrator && installed.any()) {
    for (SetupHotKey& row : SetupHotKeyTable()) {
      if (row.key.ScanCode == SCAN_F9) row.key.ScanCode = kScanCodeOfNoKey;
    }
  }
  if (GetAccessLevel() == AccessLevel::kUndecided && !installed.administrator)
    SetSystemAccess(AccessLevel::kAdministrator);
}

bool ClearPasswordsOnRequest() {
  auto* service = LocateProtocol<PasswordClearRequestProtocol>();
  const PasswordClearRequest* record = nullptr;
  if (!service || Failed(service->GetRequest(service, &record)) || !record) return false;
  if (record->request & PasswordClearRequest::kClearSetup) {
    DeleteVariable(kSetupVariableName, kSetupVariableGuid);
    RefreshCacheEntry(variable_index::kSetup);
  }
  if (record->request & PasswordClearRequest::kClearPasswords) {
    ClearPasswords();
  } else {
    RestorePasswordsFromBackup();
  }
  return false;
}

}  // namespace parlen
