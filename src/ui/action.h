// All input of the graphical screens: a key, a timer tick or a pointer event, one at a time.
#pragma once

#include <atomic>

#include "graphics/geometry.h"
#include "graphics/pointer.h"
#include "platform/events.h"
#include "platform/input.h"
#include "uefi/vendor/key_code.h"

namespace parlen {

enum class ActionKind : uint8_t { kNone, kKey, kTick, kPointer };

// Caps Lock, Num Lock, Scroll Lock, or a key with neither a character nor a scan code.
bool IsLockKeyOrBlank(const KeyCodeData& data);

struct ActionRecord {
  bool is_key() const { return kind == ActionKind::kKey; }
  bool is_tick() const { return kind == ActionKind::kTick; }
  bool is_pointer() const { return kind == ActionKind::kPointer; }

  // What the key or the pointer event means, by the board's maps. kNone for a tick.
  UiAction Code() const;
  bool IsKey(EFI_INPUT_KEY wanted, uint32_t shift_state) const;
  bool IsPointerIn(Rect area) const { return is_pointer() && IsPointInRect(area, position()); }
  Point position() const { return {pointer.x, pointer.y}; }

  // Makes sure that nobody else acts on it.
  void ClearAction() { kind = ActionKind::kNone; }

  ActionKind kind = ActionKind::kNone;
  KeyCodeData key = {};
  uint32_t ticks = 0;  // How many 100 ms periods this tick stands for.
  PointerState pointer = {};
};

// The source of actions. Each loop has its own, so a nested loop leaves the outer record alone.
class Action : public ActionRecord {
 public:
  Action();
  Action(const Action&) = delete;
  Action& operator=(const Action&) = delete;

  // Succeeds with `kind` set, at once if the last action was not cleared; else waits up to 50 ms.
  // Keys typed ahead come one a call, in turn. F12 goes to the UiHost and never reaches the caller.
  EFI_STATUS GetAction();

 private:
  bool TakeTicks();
  EFI_STATUS OfferCaptureKey();

  std::atomic<uint32_t> pending_ticks_ = 0;
  bool tick_was_last_ = false;
  Event tick_timer_;
};

}  // namespace parlen
