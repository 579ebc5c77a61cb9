#include "virtual_board/wake_alarm.h"

#include <tuple>

#include "platform/calendar.h"
#include "uefi/services.h"

namespace parlen::virtual_board {
namespace {

void AdvanceOneDay(EFI_TIME& time) {
  if (++time.Day <= DaysInMonth(time.Year, time.Month)) return;
  time.Day = 1;
  if (++time.Month <= kMonthsInYear) return;
  time.Month = 1;
  ++time.Year;
}

}  // namespace

void ArmWakeAlarm(const WakeAlarm& alarm) {
  EFI_TIME time{};
  if (Failed(RuntimeServices().GetTime(&time, nullptr))) return;
  if (std::tuple(alarm.hour, alarm.minute, alarm.second) <=
      std::tuple(time.Hour, time.Minute, time.Second)) {
    AdvanceOneDay(time);
  }
  time.Hour = alarm.hour;
  time.Minute = alarm.minute;
  time.Second = alarm.second;
  RuntimeServices().SetWakeupTime(alarm.enabled && (alarm.day == 0 || alarm.day == time.Day),
                                  &time);
}

}  // namespace parlen::virtual_board
