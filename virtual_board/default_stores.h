// The board's `StdDefaults` and `MfgDefaults` stores, made from the defaults that its forms
// declare.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "virtual_board/ifr_builder.h"

namespace parlen::virtual_board {

struct DefaultVariable {
  EFI_GUID guid{};
  std::string name;
  Bytes data;  // At the declared size; zero where no question has a default.
};

// Every variable in which a ONE_OF, CHECKBOX or NUMERIC has a constant default. A question without
// a value for `default_store` (an EFI_HII_DEFAULT_CLASS_...) takes its standard one.
std::vector<DefaultVariable> CollectDefaults(const ifr::Ifr& form_set, uint16_t default_store);

// An image of "NVAR" records.
Bytes BuildDefaultStore(const std::vector<DefaultVariable>& variables);

// Writes both stores to NVRAM, unless they are there already.
EFI_STATUS SeedDefaultStores(const ifr::Ifr& form_set);

}  // namespace parlen::virtual_board
