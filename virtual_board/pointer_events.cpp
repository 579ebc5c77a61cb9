#include "virtual_board/pointer_events.h"

#include <algorithm>

namespace parlen::virtual_board {
namespace {

// A hand that clicks is never quite still.
bool IsNear(Position a, Position b) {
  constexpr uint32_t kTremble = 4;
  return a.x - b.x + kTremble <= 2 * kTremble && a.y - b.y + kTremble <= 2 * kTremble;
}

}  // namespace

bool PointerEvents::Add(Position position, bool left, bool right, bool soon) {
  const bool moved = position != latest_;
  const bool pressed = left && !left_;
  latest_ = position;
  if (pressed) {
    first_click_ = !(first_click_ && soon && IsNear(position, pressed_at_));
    pressed_at_ = position;
    Queue(first_click_ ? PointerEvent::kLeftClick : PointerEvent::kLeftDoubleClick);
  } else if (left && moved) {
    Queue(PointerEvent::kLeftDrag);
  } else if (left_ && !left) {
    Queue(PointerEvent::kLeftRelease);
  }
  if (right && !right_) Queue(PointerEvent::kRightClick);
  left_ = left;
  right_ = right;
  return pressed && first_click_;
}

void PointerEvents::Queue(PointerEvent event) {
  // Of a run of drags, the first tells what was grabbed and the last where it is now.
  if (event == PointerEvent::kLeftDrag && count_ >= 2 && queue_[count_ - 1].event == event &&
      queue_[count_ - 2].event == event) {
    --count_;
  }
  if (count_ < queue_.size()) queue_[count_++] = {event, latest_};
}

PointerEvent PointerEvents::Take() {
  if (count_ == 0) {
    reported_ = latest_;
    return PointerEvent::kNone;
  }
  const Entry oldest = queue_.front();
  const bool moved = oldest.position != reported_;
  reported_ = oldest.position;
  if (moved && oldest.event != PointerEvent::kLeftDrag) return PointerEvent::kNone;
  std::copy(queue_.begin() + 1, queue_.end(), queue_.begin());
  --count_;
  return oldest.event;
}

}  // namespace parlen::virtual_board
