// Key#### variables: key combinations that boot an option when pressed during the POST.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/bytes.h"
#include "platform/variables.h"

namespace parlen {

struct BootHotKeyRecord {
  uint16_t scan_code = 0;
  char16_t character = 0;
  uint32_t shift_state = 0;
  uint16_t option_number = 0;
  uint32_t option_crc = 0;
};

std::optional<BootHotKeyRecord> ParseKeyOption(ByteView bytes);

// Rebuilds the table from all Key#### variables, and announces hot keys in BootOptionSupport.
void LoadBootHotKeys();
// Rebuilds it from those among `variables`. A key whose option has changed since it was bound is
// ignored.
void LoadBootHotKeys(std::span<const VariableName> variables);

// The option of the first record that matches the key.
std::optional<uint16_t> FindBootHotKey(uint16_t scan_code, char16_t character,
                                       uint32_t shift_state);

}  // namespace parlen
