// A key notification on the console input, as an owner. The consoles compare the shift state
// exactly, so a key wanted with both keys of a pair (left and right Ctrl, say) is registered once
// for each side.
#pragma once

#include <vector>

#include "platform/events.h"
#include "uefi/console.h"

namespace parlen {

class KeyNotification {
 public:
  KeyNotification() = default;
  KeyNotification(const KeyNotification&) = delete;
  KeyNotification& operator=(const KeyNotification&) = delete;
  ~KeyNotification() { Withdraw(); }

  // Nothing is registered when the console input has no extended protocol.
  EFI_STATUS Register(const EFI_KEY_DATA& key, EFI_KEY_NOTIFY_FUNCTION notify);
  bool registered() const { return !handles_.empty(); }

  // Now, and at most once.
  void Withdraw();
  // For the notify function itself: the console may be walking its list of notifications, so they
  // are withdrawn once it has finished.
  void WithdrawLater();

 private:
  EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* input_ = nullptr;
  std::vector<void*> handles_;
  Event deferred_;
};

// The shift states that the consoles report for a wanted state: each side of each pair in it.
std::vector<uint32_t> ShiftStatesOfEachSide(uint32_t wanted);

}  // namespace parlen
