// The stored setup passwords, and the access level of the person at the machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/bytes.h"
#include "uefi/types.h"

namespace parlen {

inline constexpr std::u16string_view kSetupEngineVariableName = u"VyxParlenSetup";
inline constexpr EFI_GUID kSetupEngineVariableGuid = Guid("C811FA38-42C8-4579-A9BB-60E94EDDFB34");
inline constexpr std::u16string_view kSystemAccessVariableName = u"SystemAccess";
inline constexpr EFI_GUID kSystemAccessVariableGuid = Guid("E770BB69-BCB4-4D04-9E97-23FF9456FEAC");

inline constexpr size_t kPasswordLength = 8;

// The passwords are stored encoded; all zero means that there is none.
struct [[gnu::packed]] VyxParlenSetup {
  uint8_t user_password[kPasswordLength * sizeof(char16_t)];
  uint8_t administrator_password[kPasswordLength * sizeof(char16_t)];
  uint8_t quiet_boot;
};
static_assert(sizeof(VyxParlenSetup) == 33);

// From NVRAM. A longer variable is read as far as it is known; a shorter one counts as missing.
std::optional<VyxParlenSetup> GetVyxParlenSetup();

// Which passwords are installed.
struct PasswordFlags {
  bool any() const { return user || administrator; }

  bool user = false;
  bool administrator = false;
};
PasswordFlags GetPasswordFlags();

enum class AccessLevel : uint32_t { kUndecided = 0, kUser = 1, kAdministrator = 2 };

AccessLevel GetAccessLevel();
// A decided level is also published to other drivers, as the SystemAccess variable.
void SetSystemAccess(AccessLevel level);

// The stored form of a password in a field of `width` bytes: cut or padded to it, then encoded.
// The empty text gives all zeros.
Bytes CopyAndEncodePassword(std::u16string_view text, size_t width);

// The level whose stored password this is, the higher when it is both; else kUndecided.
AccessLevel MatchSetupPassword(std::u16string_view text);

}  // namespace parlen
