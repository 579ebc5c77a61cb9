// The first screen: drawn when the consoles have arrived, as the logo or as text.
#pragma once

#include "uefi/types.h"

namespace parlen {

EFI_STATUS RegisterConsoleNotifies();
// For a driver entry that fails: closes the arrival events and the poll timer.
void UnregisterConsoleNotifies();

// Draws the first screen and arms the hot keys, unless the consoles' arrival already has.
void EnsurePostScreen();
// The text POST screen, with the messages printed so far.
void RedrawPostScreen();

void StartHotKeyPollTimer();
void CloseHotKeyPollTimer();
// Closes the timer, and says whether it was running.
bool PauseHotKeyPoll();

// Keeps the poll from taking the keys that a prompt of the POST waits for, for as long as it lives.
class HotKeyPollPause {
 public:
  HotKeyPollPause() : was_polling_(PauseHotKeyPoll()) {}
  HotKeyPollPause(const HotKeyPollPause&) = delete;
  HotKeyPollPause& operator=(const HotKeyPollPause&) = delete;
  ~HotKeyPollPause() {
    if (was_polling_) StartHotKeyPollTimer();
  }

 private:
  bool was_polling_;
};

}  // namespace parlen
