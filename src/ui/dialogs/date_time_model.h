// The date and time that the picker edits, and which of its fields has the focus. Knows nothing of
// drawing. The date always exists.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/calendar.h"

namespace parlen {

// An alarm has a day of the month, or kEveryDay, and neither month nor year.
enum class PickerMode : uint8_t { kDateTime, kAlarm };
inline constexpr int kEveryDay = 0;

// In the order of the Tab key.
enum class PickerField : uint8_t {
  kDay,
  kMonth,
  kYear,
  kHour,
  kMinute,
  kSecond,
  kOk,
  kCancel,
  kApply,
};

class DateTimeModel {
 public:
  explicit DateTimeModel(PickerMode mode) : mode_(mode) {}

  bool alarm() const { return mode_ == PickerMode::kAlarm; }
  const EFI_TIME& time() const { return time_; }
  bool time_edited() const { return time_edited_; }
  int days_in_month() const;
  // The digits typed so far, while there are any.
  int shown_year() const;

  // The date and the time of day each run with the clock until they are edited.
  void Follow(const EFI_TIME& now);
  void ForgetEdits() { date_edited_ = time_edited_ = false; }

  PickerField focus() const { return focus_; }
  void Focus(PickerField field);
  void FocusNext();

  // The keys, for the field with the focus. `by` is 1 for Right and Up, -1 for Left and Down.
  void MoveSideways(int by);
  void Step(int by);
  void TypeDigit(int digit);

  // What the pointer does.
  void ChooseDay(int day);
  void TurnMonth(int by);
  void Spin(int by);

 private:
  bool on_clock() const { return focus_ >= PickerField::kHour && focus_ <= PickerField::kSecond; }
  bool SetDate(int year, int month, int day);
  void StepDay(int by);
  void ForgetTyping() { typed_ = typed_digits_ = 0; }

  PickerMode mode_;
  // What the user starts from when the clock cannot be read.
  EFI_TIME time_ = {2000, 1, 1, 0, 0, 0, 0, 0, EFI_UNSPECIFIED_TIMEZONE, 0, 0};
  PickerField focus_ = PickerField::kDay;
  bool date_edited_ = false;
  bool time_edited_ = false;
  int typed_ = 0;
  int typed_digits_ = 0;
};

}  // namespace parlen
