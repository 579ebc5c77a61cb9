// The running date and time on a button, which opens the picker that sets them.
#pragma once

#include <string>

#include "ui/dialogs/date_time_picker.h"

namespace parlen {

// Ready once constructed, at the place of the layout's date and time frame. Offer it the ticks: it
// consumes one a second.
class DateTimeItem final : public ControlBase {
 public:
  // A clock that only shows takes neither keys nor the pointer.
  enum class Use { kSettable, kClockOnly };

  explicit DateTimeItem(Use use = Use::kSettable);

  EFI_STATUS SetFocus(bool focus) override { return StoreFocusFlag(focus); }
  void Open() override;
  void ClosePopup() override;
  EFI_STATUS Draw() override;
  EFI_STATUS HandleAction(ActionRecord& action) override;

 private:
  EFI_STATUS DrawDateTimeText();

  Use use_;
  Button button_;
  SecondCounter seconds_;
  Owned<DateTimePicker> picker_;
};

// "07:05:00"
std::u16string FormatTimeOfDay(int hour, int minute, int second);

}  // namespace parlen
