// Turns positions and button states into the events that the pointer service reports, and holds
// them until they are asked for. It allocates nothing, since it is fed from a USB notification.
#pragma once

#include <array>

#include "uefi/vendor/pointer.h"

namespace parlen::virtual_board {

struct Position {
  uint32_t x = 0;
  uint32_t y = 0;

  bool operator==(const Position&) const = default;
};

class PointerEvents {
 public:
  // `soon` tells whether a press now would still be the second of a double click.
  // Returns whether a first click has begun.
  bool Add(Position position, bool left, bool right, bool soon);

  // The oldest event. One that happened elsewhere is first reported as a move to its place.
  PointerEvent Take();

  // Where the pointer was at the event that was taken last.
  Position reported() const { return reported_; }
  // Where it is now.
  Position latest() const { return latest_; }

  void MoveTo(Position position) { reported_ = latest_ = position; }
  void Forget() { count_ = 0; }

 private:
  struct Entry {
    PointerEvent event;
    Position position;
  };

  void Queue(PointerEvent event);

  std::array<Entry, 8> queue_{};
  size_t count_ = 0;
  Position reported_;
  Position latest_;
  Position pressed_at_;
  bool left_ = false;
  bool right_ = false;
  bool first_click_ = false;
};

}  // namespace parlen::virtual_board
