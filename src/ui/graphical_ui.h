// Starting and stopping the full-screen graphical interface, and the state that lasts that long.
#pragma once

#include <optional>

#include "platform/module_state.h"
#include "uefi/types.h"

namespace parlen {

// Takes the screen over from the text console: context, background and fonts. The mouse is the
// caller's. Does nothing when the UI is running; fails without a graphics output or memory.
EFI_STATUS StartGraphicalUi();
// Does nothing when it was not started. A ScopedGraphicalUi keeps the UI until its own end.
void StopGraphicalUi();
bool IsGraphicalUiRunning();

// For boxes that may be asked for at any time. When the UI is not running this starts it, with the
// mouse, and at the end stops it and puts back what the screen showed. Declare it before the box.
class ScopedGraphicalUi {
 public:
  ScopedGraphicalUi();
  ScopedGraphicalUi(const ScopedGraphicalUi&) = delete;
  ScopedGraphicalUi& operator=(const ScopedGraphicalUi&) = delete;
  ~ScopedGraphicalUi();

  // An error when there is no screen to draw on.
  EFI_STATUS status() const { return status_; }

 private:
  EFI_STATUS status_;
};

namespace internal {
void AtUiStop(void (*release)());

template <typename Record>
struct UiSlot {
  std::optional<Record> record;
};
}  // namespace internal

// Like State<Record>(), for what belongs to one run of the UI: layers, buttons, the focus. Made on
// first use; destroyed, newest first, when the UI stops and while the screen context still exists.
template <typename Record>
Record& UiState() {
  auto& slot = State<internal::UiSlot<Record>>();
  if (!slot.record) {
    slot.record.emplace();
    internal::AtUiStop([] { State<internal::UiSlot<Record>>().record.reset(); });
  }
  return *slot.record;
}

// The part of the setup screen that the keyboard drives.
enum class FocusArea : uint8_t { kPage, kHelp, kLanguage, kDateTime };
FocusArea CurrentFocusArea();
void SetFocusArea(FocusArea area);

}  // namespace parlen
