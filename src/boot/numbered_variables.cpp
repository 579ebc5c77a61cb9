#include "boot/numbered_variables.h"

#include <algorithm>

#include "platform/print.h"
#include "platform/text.h"
#include "uefi/system_table.h"

namespace parlen {
namespace {

constexpr size_t kDigitCount = 4;

std::optional<uint16_t> NumberOf(std::u16string_view name, std::u16string_view prefix) {
  if (name.size() != prefix.size() + kDigitCount) return std::nullopt;
  if (ToUpperAscii(name.substr(0, prefix.size())) != ToUpperAscii(prefix)) return std::nullopt;
  uint16_t number = 0;
  for (char16_t character : name.substr(prefix.size())) {
    const auto digit = HexDigitValue(character);
    if (!digit) return std::nullopt;
    number = static_cast<uint16_t>(number * 16 + *digit);
  }
  return number;
}

}  // namespace

std::vector<NumberedVariable> FindNumberedVariables(std::span<const VariableName> variables,
                                                    std::u16string_view prefix) {
  std::vector<NumberedVariable> found;
  for (const VariableName& variable : variables) {
    if (variable.guid != EFI_GLOBAL_VARIABLE) continue;
    const auto number = NumberOf(variable.name, prefix);
    if (!number) continue;
    const auto twin = std::find_if(found.begin(), found.end(),
                                   [&](const auto& other) { return other.number == *number; });
    if (twin == found.end()) {
      found.push_back({*number, variable.name});
    } else if (variable.name == NumberedVariableName(prefix, *number)) {
      twin->name = variable.name;
    }
  }
  return found;
}

std::u16string NumberedVariableName(std::u16string_view prefix, uint16_t number) {
  return UnicodeSPrint(u"%s%04X", prefix, number);
}

}  // namespace parlen
