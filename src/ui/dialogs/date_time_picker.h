// The popup in which the user sets a date and a time, or the day and time of an alarm. It shows the
// running clock until something is edited.
#pragma once

#include <array>
#include <functional>
#include <span>

#include "ui/dialogs/calendar_panel.h"
#include "ui/dialogs/clock_panel.h"
#include "ui/dialogs/popup_window.h"

namespace parlen {

// Tells a running clock when to draw itself again.
class SecondCounter {
 public:
  // True for the tick that completes a second.
  bool Count(const ActionRecord& tick);

 private:
  uint32_t ticks_ = 0;
};

class DateTimePicker final : public PopupWindow {
 public:
  // The time for "Ok", nothing for a cancel. It may drop an Owned picker. "Apply", which an alarm
  // lacks, sets the real-time clock by itself.
  using Callback = std::function<void(std::optional<EFI_TIME> time)>;

  DateTimePicker(std::u16string title, PickerMode mode, Callback on_close);

  bool time_edited() const { return model_.time_edited(); }

  EFI_STATUS Draw() override;
  EFI_STATUS HandleAction(ActionRecord& action) override;

 private:
  struct Command {
    PickerField field;
    Button button = {};
  };

  std::span<Command> commands();
  void PlacePanels();
  void SetUpButtons();
  void FollowClock();
  void HandleKey(const ActionRecord& action);
  bool HandlePointer(ActionRecord& action);
  void Run(PickerField command);

  Callback on_close_;
  DateTimeModel model_;
  CalendarPanel calendar_{model_};
  ClockPanel clock_{model_};
  std::array<Command, 3> commands_ = {
      {{PickerField::kOk}, {PickerField::kCancel}, {PickerField::kApply}}};
  SecondCounter seconds_;
};

}  // namespace parlen
