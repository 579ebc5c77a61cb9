// Rows that show a prompt and act on Enter.
#pragma once

#include <cstdint>

#include "ui/controls/row_control.h"

namespace parlen {

// An ACTION question: routes its configuration string and calls its driver.
class ActionControl final : public RowControl {
 public:
  EFI_STATUS Initialize(const ControlInfo& info) override;
  EFI_STATUS Draw() override;
  EFI_STATUS HandleAction(ActionRecord& action) override;

 private:
  void Run();
  EFI_STATUS Tick();

  uint8_t poll_countdown_ = 0;  // From 0 it wraps.
};

// A line that takes the focus and Enter, and does nothing with them.
class LabelControl final : public RowControl {
 public:
  void SetDimensions(Size size) override { SetExactDimensions(size); }
  EFI_STATUS Draw() override;
  EFI_STATUS HandleAction(ActionRecord& action) override;
};

// A RESET_BUTTON: gives the questions of its page their values of its default store.
class ResetButtonControl final : public RowControl {
 public:
  EFI_STATUS Draw() override;
  EFI_STATUS HandleAction(ActionRecord& action) override;
};

}  // namespace parlen
