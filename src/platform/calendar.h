// The Gregorian calendar, and the real-time clock that follows it.
#pragma once

#include <cstdint>
#include <optional>

#include "uefi/types.h"

namespace parlen {

inline constexpr int kFirstYear = 1900;
inline constexpr int kLastYear = 9999;
inline constexpr int kMonthsInYear = 12;
inline constexpr int kDaysInWeek = 7;
inline constexpr int kHoursInDay = 24;
inline constexpr int kMinutesInHour = 60;
inline constexpr int kSecondsInMinute = 60;

constexpr bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// January is month 1.
constexpr int DaysInMonth(int year, int month) {
  if (month == 2) return IsLeapYear(year) ? 29 : 28;
  return month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31;
}

// Sunday is 0. Sakamoto's method, in which a year begins in March.
constexpr int Weekday(int year, int month, int day) {
  constexpr int kMonthOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) --year;
  return (year + year / 4 - year / 100 + year / 400 + kMonthOffsets[month - 1] + day) % kDaysInWeek;
}

// Days since a fixed day, so that the difference of two is the days between them.
constexpr int64_t DayNumber(int year, int month, int day) {
  // Counted from March, so that the leap day ends a year.
  const int64_t shifted = month <= 2 ? year - 1 : year;
  const int64_t era = (shifted >= 0 ? shifted : shifted - 399) / 400;
  const int64_t year_of_era = shifted - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  return era * 146097 + year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
}
static_assert(DayNumber(2000, 3, 1) - DayNumber(2000, 2, 28) == 2);
static_assert(DayNumber(2027, 1, 1) - DayNumber(2026, 1, 1) == 365);

// Nothing when the clock fails, or shows a date or time that does not exist.
std::optional<EFI_TIME> ReadRealTimeClock();

}  // namespace parlen
