// The boot options as menus show them. A boot-now index counts options; when expanded, it counts
// each device of a legacy option.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "boot/boot_options.h"

namespace parlen {

// The variable cache's copies of the orders, in which disabled entries read as the marker. Empty
// when missing.
struct CachedOrders {
  OrderList boot_order;
  Bytes legacy_order;
};

struct BootNowEntry {
  BootOptionRecord* option;
  std::optional<size_t>
      device;  // Position among the option's devices, for an expanded legacy option.
};

// Hidden options are counted.
uint16_t CountBootNowEntries();

// The entry of an index, with the options in array order.
std::optional<BootNowEntry> FindBootNowEntry(uint16_t index, bool expand);

// The description; for a legacy option the name of its first device, or nothing when it has no
// sound group.
std::optional<std::u16string> GetBootOptionName(const BootOptionRecord& option,
                                                const CachedOrders& orders);

// Nothing for a hidden option and past the end.
std::optional<std::u16string> GetBootNowName(uint16_t index, bool expand, bool in_boot_order,
                                             const CachedOrders& orders);

}  // namespace parlen
