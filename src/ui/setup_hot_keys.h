// The keys that work on every page of setup.
#pragma once

#include <span>

#include "ui/action.h"

namespace parlen {

class Application;

struct SetupHotKey {
  EFI_INPUT_KEY key;
  uint32_t shift_state;
  void (*handler)(Application& application);
};

// The first row that matches takes a key. A board may switch a row off before setup starts, by
// changing its key.
std::span<SetupHotKey> SetupHotKeyTable();
bool IsSetupHotKey(const ActionRecord& action);

}  // namespace parlen
