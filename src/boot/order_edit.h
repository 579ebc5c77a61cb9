// The ways in which an order is changed, be it of options or of legacy devices.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace parlen {

inline bool Lists(std::span<const uint16_t> order, uint16_t value) {
  return std::find(order.begin(), order.end(), value) != order.end();
}

// The entries that stay in front keep their order; those that go last may not.
template <typename Predicate>
void MoveLast(std::span<uint16_t> order, Predicate goes_last) {
  for (auto place = order.begin(); place != order.end(); ++place) {
    const auto next = std::find_if_not(place, order.end(), goes_last);
    if (next == order.end()) return;
    std::iter_swap(place, next);
  }
}

// Puts `value` at `position` so that nothing stands in the order twice and the markers, which stand
// for disabled entries, stay behind the enabled ones.
void EditOrder(std::span<uint16_t> order, size_t position, uint16_t value, uint16_t marker);

}  // namespace parlen
