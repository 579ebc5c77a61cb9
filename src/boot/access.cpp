#include "boot/access.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/hooks.h"
#include "platform/module_state.h"
#include "platform/text.h"
#include "platform/variables.h"

namespace parlen {
namespace {

struct AccessState {
  AccessLevel level = AccessLevel::kUndecided;
};

bool IsInstalled(ByteView password) {
  return std::any_of(password.begin(), password.end(), [](uint8_t byte) { return byte != 0; });
}

}  // namespace

std::optional<VyxParlenSetup> GetVyxParlenSetup() {
  const auto variable = ReadVariable(kSetupEngineVariableName, kSetupEngineVariableGuid);
  return variable ? Load<VyxParlenSetup>(variable->data) : std::nullopt;
}

PasswordFlags GetPasswordFlags() {
  const VyxParlenSetup stored = GetVyxParlenSetup().value_or(VyxParlenSetup{});
  return {IsInstalled(stored.user_password), IsInstalled(stored.administrator_password)};
}

AccessLevel GetAccessLevel() { return State<AccessState>().level; }

void SetSystemAccess(AccessLevel level) {
  State<AccessState>().level = level;
  if (level == AccessLevel::kUndecided) return;
  const uint8_t restricted = level == AccessLevel::kUser;
  WriteVariable(kSystemAccessVariableName, kSystemAccessVariableGuid, kVolatileBootVariable,
                BytesOf(restricted));
}

Bytes CopyAndEncodePassword(std::u16string_view text, size_t width) {
  Bytes stored(width);
  const size_t length = width / sizeof(char16_t);
  if (text.empty() || length == 0) return stored;

  std::u16string field(length, u'\0');
  text.copy(field.data(), length);
  HookEncodePassword(field);
  std::memcpy(stored.data(), field.data(), length * sizeof(char16_t));
  ZeroAndFreeString(field);
  return stored;
}

AccessLevel MatchSetupPassword(std::u16string_view text) {
  const auto stored = GetVyxParlenSetup();
  if (!stored || text.empty()) return AccessLevel::kUndecided;
  const Bytes typed = CopyAndEncodePassword(text, sizeof stored->user_password);
  if (SameBytes(typed, stored->administrator_password)) return AccessLevel::kAdministrator;
  return SameBytes(typed, stored->user_password) ? AccessLevel::kUser : AccessLevel::kUndecided;
}

}  // namespace parlen
