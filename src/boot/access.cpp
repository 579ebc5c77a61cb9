#include "boot/access.h"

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

}  // namespace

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

}  // namespace parlen
