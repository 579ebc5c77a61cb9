#include "boot/boot_entries.h"

#include <algorithm>

#include "boot/legacy_order.h"
#include "boot/order_edit.h"

namespace parlen {
namespace {

size_t EntryCount(const BootOptionRecord& option, bool expand) {
  return expand && option.IsLegacy() ? option.devices.size() : 1;
}

OrderList ArrayOrder() {
  OrderList order;
  for (const BootOptionRecord& option : BootOptions().records) order.push_back(option.number);
  return order;
}

// The cached order with the disabled options standing where the markers were.
OrderList CompletedOrder(const OrderList& cached) {
  OrderList order = cached;
  auto place = std::find(order.begin(), order.end(), BootOptions().marker);
  for (const BootOptionRecord& option : BootOptions().records) {
    if (place != order.end() && !Lists(cached, option.number)) *place++ = option.number;
  }
  return order;
}

std::optional<BootNowEntry> FindEntry(const OrderList& order, size_t index, bool expand) {
  for (uint16_t number : order) {
    BootOptionRecord* option = FindBootOption(number);
    if (!option && expand) return std::nullopt;
    const size_t count = option ? EntryCount(*option, expand) : 1;
    if (index < count) {
      if (!option) return std::nullopt;
      return BootNowEntry{option,
                          expand && option->IsLegacy() ? std::optional(index) : std::nullopt};
    }
    index -= count;
  }
  return std::nullopt;
}

std::optional<BootNowEntry> FindEntry(uint16_t index, bool expand, bool in_boot_order,
                                      const CachedOrders& orders) {
  return FindEntry(in_boot_order ? CompletedOrder(orders.boot_order) : ArrayOrder(), index, expand);
}

std::optional<std::u16string> LegacyGroupName(const BootOptionRecord& option,
                                              ByteView legacy_order) {
  const auto group = LegacyGroupOf(option, legacy_order);
  if (!group) return std::nullopt;
  if (group->entries.front() == BootOptions().marker) return u"Disabled in BBS Order";
  for (const LegacyDeviceRecord& device : option.devices) {
    if (device.bbs_index == group->entries.front()) return device.name;
  }
  return option.description;
}

}  // namespace

uint16_t CountBootNowEntries() {
  size_t count = 0;
  for (const BootOptionRecord& option : BootOptions().records)
    count += EntryCount(option, /*expand=*/true);
  return static_cast<uint16_t>(count);
}

std::optional<BootNowEntry> FindBootNowEntry(uint16_t index, bool expand) {
  return FindEntry(ArrayOrder(), index, expand);
}

std::optional<std::u16string> GetBootOptionName(const BootOptionRecord& option,
                                                const CachedOrders& orders) {
  return option.IsLegacy() ? LegacyGroupName(option, orders.legacy_order) : option.description;
}

std::optional<std::u16string> GetBootNowName(uint16_t index, bool expand, bool in_boot_order,
                                             const CachedOrders& orders) {
  const auto entry = FindEntry(index, expand, in_boot_order, orders);
  if (!entry || entry->option->IsHidden()) return std::nullopt;
  if (entry->device) return entry->option->devices[*entry->device].name;
  return GetBootOptionName(*entry->option, orders);
}

}  // namespace parlen
