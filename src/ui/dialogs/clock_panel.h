// The right half of the picker: a clock face above the hour, minute and second, and spin buttons.
#pragma once

#include "ui/dialogs/picker_panel.h"

namespace parlen {

class ClockPanel final : public PickerPanel {
 public:
  explicit ClockPanel(DateTimeModel& model);

  // The box with the digits, and the spin buttons beside it.
  int DigitalWidth() const;
  void SetRect(Rect rect);

  void Draw();
  // True when the event changed something.
  bool HandlePointer(ActionRecord& action);

 private:
  Rect FieldRect(PickerField field) const;

  int field_width_;
  int colon_width_;
  Rect rect_;
  Rect box_;
};

}  // namespace parlen
