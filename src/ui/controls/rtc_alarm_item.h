// The board's wake alarm as one row: its on/off option, with the day and time beside the prompt.
// Choosing "Enabled" opens the picker, whose "Ok" stores all five questions.
#pragma once

#include <array>
#include <string_view>

#include "ui/controls/option_control.h"
#include "ui/dialogs/date_time_picker.h"
#include "ui/frame.h"

namespace parlen {

class RtcAlarmItem final : public OptionControl {
 public:
  RtcAlarmItem();

  // True for the alarm's option, which becomes a row of the frame, and for those of its numbers
  // that follow it on the page. The questions are known by their prompts.
  static bool MergeRtcAlarmControl(Frame& frame, const ControlInfo& info,
                                   std::u16string_view english_prompt);

  bool acts_on_first_click() const override { return false; }
  void ClosePopup() override;
  EFI_STATUS Draw() override;
  EFI_STATUS HandleAction(ActionRecord& action) override;

 private:
  enum Number { kDay, kHour, kMinute, kSecond, kNumberCount };

  void OnRetire() override;
  void OnAlarmOption(uint64_t value);
  void OnAlarmChosen(std::optional<EFI_TIME> time);
  int Read(Number number) const;
  void DrawSummary() const;

  std::array<std::optional<ControlInfo>, kNumberCount> numbers_;
  Owned<DateTimePicker> picker_;
};

}  // namespace parlen
