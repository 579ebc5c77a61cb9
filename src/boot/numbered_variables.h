// Picks Boot####, Driver#### or Key#### out of the machine's variables.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variables.h"

namespace parlen {

struct NumberedVariable {
  uint16_t number;
  std::u16string name;
};

// The global variables named `prefix` and four hex digits, in any case. A number that is spelt in
// several ways is listed once, by its regular spelling when that is among them.
std::vector<NumberedVariable> FindNumberedVariables(std::span<const VariableName> variables,
                                                    std::u16string_view prefix);

std::u16string NumberedVariableName(std::u16string_view prefix, uint16_t number);

}  // namespace parlen
