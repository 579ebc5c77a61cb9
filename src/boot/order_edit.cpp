#include "boot/order_edit.h"

#include <algorithm>

namespace parlen {

void EditOrder(std::span<uint16_t> order, size_t position, uint16_t value, uint16_t marker) {
  if (position >= order.size() || order[position] == value) return;
  const auto place = order.begin() + position;
  const auto existing = std::find(order.begin(), order.end(), value);
  const auto first_marker = std::find(order.begin(), order.end(), marker);
  if (value == marker) {
    *place = marker;
    std::rotate(place, place + 1, order.end());
  } else if (*place != marker) {
    if (existing != order.end()) *existing = *place;
    *place = value;
  } else if (existing < first_marker) {
    std::rotate(existing, existing + 1, first_marker);
  } else if (existing == order.end()) {
    *first_marker = value;
  }
}

}  // namespace parlen
