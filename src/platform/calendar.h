// The Gregorian calendar, and the real-time clock that follows it.
#pragma once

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

// Nothing when the clock fails, or shows a date or time that does not exist.
std::optional<EFI_TIME> ReadRealTimeClock();

}  // namespace parlen
