#include "platform/calendar.h"

#include "uefi/services.h"

namespace parlen {

std::optional<EFI_TIME> ReadRealTimeClock() {
  EFI_TIME now{};
  if (Failed(RuntimeServices().GetTime(&now, nullptr))) return std::nullopt;
  const bool exists = now.Year >= kFirstYear && now.Year <= kLastYear && now.Month >= 1 &&
                      now.Month <= kMonthsInYear && now.Day >= 1 &&
                      now.Day <= DaysInMonth(now.Year, now.Month) && now.Hour < kHoursInDay &&
                      now.Minute < kMinutesInHour && now.Second < kSecondsInMinute;
  return exists ? std::optional(now) : std::nullopt;
}

}  // namespace parlen
