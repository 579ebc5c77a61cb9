// The F11 boot menu's frame: its entries, and the loop around the hooks that show it and boot the
// choice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uefi/types.h"

namespace parlen {

struct BootMenuEntry {
  std::u16string name;
  uint16_t boot_now_index;  // What a menu stores in Flow().boot_menu_choice.
};

// One entry for each option that is not hidden, and for each device of a legacy one.
std::vector<BootMenuEntry> BootMenuEntries();

EFI_STATUS BootMenuHotKey();

// Both boot the menu's choice; the second first tells other drivers that it came from the menu.
void BootSelectedMenuEntry();
void MarkPopupAndBootSelection();

}  // namespace parlen
