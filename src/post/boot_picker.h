// The full-screen picker of the POST: one large tile for each boot slot, and a countdown.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "uefi/vendor/boot_slots.h"

namespace parlen {

struct PickerTile {
  BootSlotKeyType key_type;
  std::u16string name;
};

struct PickerOffer {
  std::vector<PickerTile> tiles = {};
  int preselected = 0;  // What Esc and the end of the countdown choose.
  int seconds = 0;      // 0: no countdown
};

// The chosen tile; nothing when there is no screen to show them on.
std::optional<int> RunBootPicker(const PickerOffer& offer);

}  // namespace parlen
