// Options of an entry field that a form gives as brace escapes at the start of the English prompt.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace parlen {

struct PromptAttributes {
  bool auto_keyword = false;               // "a": the default value is a word
  int fraction_digits = 0;                 // "f": digits after the point
  std::optional<uint32_t> warn_threshold;  // "w": values from here on are red
  bool secret = false;                     // "s": the text is masked
};

PromptAttributes ParsePromptAttributes(std::u16string_view prompt);

}  // namespace parlen
