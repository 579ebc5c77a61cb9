// The table of the drives that can have a password, and the operations on them. A drive is named by
// its place in the table, which only grows until the service is stopped.
#pragma once

#include <optional>
#include <string_view>

#include "uefi/vendor/hdd_security.h"

namespace parlen {

inline constexpr std::u16string_view kHddSecurityVariableName = u"IDESecDev";
inline constexpr EFI_GUID kHddSecurityVariableGuid = Guid("3DD0DE67-02D7-4129-914A-9F377CC34B0D");

// Each is 0 or 1.
struct [[gnu::packed]] HddStatus {
  uint16_t supported;
  uint16_t enabled;
  uint16_t locked;
  uint16_t frozen;
  uint16_t user_password_set;
  uint16_t master_password_set;
  uint16_t show_master_password;
};

// What the drive pages see: the number of drives, and the state of the one whose page is open.
struct [[gnu::packed]] IdeSecDev {
  uint16_t count;
  HddStatus status;
  // Places for the two questions; no password is ever put here.
  char16_t user_password[kHddPasswordLength];
  char16_t master_password[kHddPasswordLength];
};
static_assert(sizeof(IdeSecDev) == 144 && offsetof(IdeSecDev, user_password) == 16);

constexpr HddPasswordType HddPasswordTypeAt(size_t question_offset) {
  return question_offset == offsetof(IdeSecDev, user_password) ? HddPasswordType::kUser
                                                               : HddPasswordType::kMaster;
}

// Adds the drives that are new, and returns how many there are.
uint16_t BuildHddTable();
// Builds the table when it is empty. The record moves when the table grows.
HddRecord* GetHddRecord(size_t index);

// The drive whose status was fetched last: that of the open page.
size_t CurrentHddIndex();
// Makes the drive the current one. Nothing when there is no such drive.
std::optional<HddStatus> GetHddSecurityStatus(size_t index);
// Writes IDESecDev anew.
void PublishHddStatus(const HddStatus& status = {});

// Whether a change of that password must begin with the present one.
bool NeedsCurrentHddPassword(size_t index, HddPasswordType type);

// Also the way to test a password; the drive keeps it. EFI_ACCESS_DENIED when it is wrong.
EFI_STATUS UnlockHddWithPassword(size_t index, std::u16string_view text, HddPasswordType type);
// The empty text disables the password, using that of the last unlock. EFI_NOT_FOUND when there is
// no such drive; any other error is the drive's refusal.
EFI_STATUS SetHddPassword(size_t index, std::u16string_view text, HddPasswordType type);

// Before anything boots: wipes the table and freezes the drives.
void StopHddSecurity();
bool HddSecurityStopped();

}  // namespace parlen
