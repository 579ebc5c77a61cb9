#include "ui/dialogs/date_time_model.h"

#include <algorithm>
#include <utility>

namespace parlen {
namespace {

constexpr int kLongestMonth = 31;
constexpr int kYearDigits = 4;
constexpr int kFieldDigits = 2;

struct ClockField {
  uint8_t EFI_TIME::* value;
  int count;
};

constexpr ClockField ClockFieldOf(PickerField field) {
  if (field == PickerField::kHour) return {&EFI_TIME::Hour, kHoursInDay};
  if (field == PickerField::kMinute) return {&EFI_TIME::Minute, kMinutesInHour};
  return {&EFI_TIME::Second, kSecondsInMinute};
}

constexpr int Wrap(int value, int first, int last) {
  return value < first ? last : value > last ? first : value;
}

constexpr PickerField Cycle(PickerField field, int by, PickerField first, PickerField last) {
  return static_cast<PickerField>(
      Wrap(static_cast<int>(field) + by, static_cast<int>(first), static_cast<int>(last)));
}

}  // namespace

int DateTimeModel::days_in_month() const {
  return alarm() ? kLongestMonth : DaysInMonth(time_.Year, time_.Month);
}

int DateTimeModel::shown_year() const {
  return focus_ == PickerField::kYear && typed_digits_ > 0 ? typed_ : time_.Year;
}

void DateTimeModel::Follow(const EFI_TIME& now) {
  const EFI_TIME edited = std::exchange(time_, now);
  if (date_edited_) {
    time_.Year = edited.Year;
    time_.Month = edited.Month;
    time_.Day = edited.Day;
  }
  if (time_edited_) {
    time_.Hour = edited.Hour;
    time_.Minute = edited.Minute;
    time_.Second = edited.Second;
    time_.Nanosecond = 0;
  }
}

void DateTimeModel::Focus(PickerField field) {
  focus_ = field;
  ForgetTyping();
}

void DateTimeModel::FocusNext() {
  if (alarm() && focus_ == PickerField::kDay) return Focus(PickerField::kHour);
  Focus(Cycle(focus_, 1, PickerField::kDay, alarm() ? PickerField::kCancel : PickerField::kApply));
}

// Refuses a year or month out of range; a day beyond the month becomes its last.
bool DateTimeModel::SetDate(int year, int month, int day) {
  if (year < kFirstYear || year > kLastYear || month < 1 || month > kMonthsInYear) return false;
  time_.Year = static_cast<uint16_t>(year);
  time_.Month = static_cast<uint8_t>(month);
  time_.Day = static_cast<uint8_t>(std::min(day, days_in_month()));
  return date_edited_ = true;
}

void DateTimeModel::ChooseDay(int day) {
  Focus(PickerField::kDay);
  SetDate(time_.Year, time_.Month, day);
}

void DateTimeModel::TurnMonth(int by) {
  ForgetTyping();
  const int months = time_.Year * kMonthsInYear + time_.Month - 1 + by;
  SetDate(months / kMonthsInYear, months % kMonthsInYear + 1, time_.Day);
}

void DateTimeModel::StepDay(int by) {
  const int day = time_.Day + by;
  if (alarm()) return ChooseDay(Wrap(day, kEveryDay, kLongestMonth));
  if (day >= 1 && day <= days_in_month()) return ChooseDay(day);

  const int month = time_.Month;
  TurnMonth(by);
  if (time_.Month != month) ChooseDay(by > 0 ? 1 : days_in_month());
}

void DateTimeModel::MoveSideways(int by) {
  if (focus_ == PickerField::kDay) StepDay(by);
  if (on_clock()) Focus(Cycle(focus_, by, PickerField::kHour, PickerField::kSecond));
}

void DateTimeModel::Step(int by) {
  ForgetTyping();
  if (on_clock()) {
    const auto [value, count] = ClockFieldOf(focus_);
    time_.*value = static_cast<uint8_t>(Wrap(time_.*value + by, 0, count - 1));
    time_edited_ = true;
  } else if (focus_ == PickerField::kYear) {
    SetDate(time_.Year + by, time_.Month, time_.Day);
  } else if (focus_ == PickerField::kMonth) {
    SetDate(time_.Year, Wrap(time_.Month + by, 1, kMonthsInYear), time_.Day);
  } else if (focus_ == PickerField::kDay) {
    const int day = time_.Day - by * kDaysInWeek;  // The week before lies above.
    if (day >= 1 && day <= days_in_month()) ChooseDay(day);
  }
}

void DateTimeModel::Spin(int by) {
  if (!on_clock()) Focus(PickerField::kHour);
  Step(by);
}

void DateTimeModel::TypeDigit(int digit) {
  const int number = typed_ = typed_ * 10 + digit;
  if (++typed_digits_ == (focus_ == PickerField::kYear ? kYearDigits : kFieldDigits)) {
    ForgetTyping();
  }
  if (focus_ == PickerField::kYear) {
    SetDate(number, time_.Month, time_.Day);
  } else if (focus_ == PickerField::kMonth) {
    SetDate(time_.Year, number, time_.Day);
  } else if (const auto [value, count] = ClockFieldOf(focus_); on_clock() && number < count) {
    time_.*value = static_cast<uint8_t>(number);
    time_edited_ = true;
  }
}

}  // namespace parlen
