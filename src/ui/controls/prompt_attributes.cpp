#include "ui/controls/prompt_attributes.h"

#include <algorithm>
#include <limits>

#include "platform/escapes.h"

namespace parlen {

PromptAttributes ParsePromptAttributes(std::u16string_view prompt) {
  constexpr uint32_t kMaxFractionDigits = std::numeric_limits<uint64_t>::digits10;
  constexpr uint32_t kNoThreshold = 0xFFFFFFFF;

  PromptAttributes attributes;
  while (const auto escape = ParseBraceEscape(prompt)) {
    const uint32_t value = escape->values.front();
    if (escape->kind == 'a') attributes.auto_keyword = value != 0;
    if (escape->kind == 'f') attributes.fraction_digits = std::min(value, kMaxFractionDigits);
    if (escape->kind == 'w' && value != kNoThreshold) attributes.warn_threshold = value;
    if (escape->kind == 's') attributes.secret = true;
    prompt.remove_prefix(escape->length);
  }
  return attributes;
}

}  // namespace parlen
