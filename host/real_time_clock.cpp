/*
 * Keeps calendar time as an origin plus the virtual time that Events has counted. Reading adds the
 * two, and setting moves the origin, never the virtual time. PowerOn puts the time functions into
 * the runtime services table, and PowerOff moves the elapsed time into the origin, so that the
 * date carries over to the next power-on.
 */
#include "host/real_time_clock.h"

#include "host/core.h"

namespace parlen::host {
namespace {

using namespace std::chrono;

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 9999;

Duration SincePowerOn() { return Events::Exists() ? Events::Instance().now() : Duration::zero(); }

}  // namespace

RealTimeClock::RealTimeClock()
    : origin_(sys_days(2024y / June / 15).time_since_epoch() + 12h),
      time_zone_(EFI_UNSPECIFIED_TIMEZONE) {}

RealTimeClock& RealTimeClock::Instance() { return Core::Instance().clock(); }

void RealTimeClock::PowerOn(EFI_RUNTIME_SERVICES& services) {
  BindService<&RealTimeClock::GetTime>(services.GetTime);
  BindStatus<EFI_UNSUPPORTED>(services.GetWakeupTime);
  BindService<&RealTimeClock::SetWakeupTime>(services.SetWakeupTime);
  BindService<&RealTimeClock::SetTime>(services.SetTime);
}

// SincePowerOn() is zero once Events is gone, so this has to run before then, and once, or the
// elapsed time is lost or added twice.
void RealTimeClock::PowerOff() { origin_ += SincePowerOn(); }

EFI_TIME RealTimeClock::Get() const {
  const sys_time<Duration> now(origin_ + SincePowerOn());
  // floor rounds down before 1970 as well, where a plain cast would round towards zero and give
  // the next day.
  const year_month_day date(floor<days>(now));
  const hh_mm_ss time_of_day(floor<seconds>(now - floor<days>(now)));
  EFI_TIME time{};
  time.Year = static_cast<int>(date.year());
  time.Month = static_cast<unsigned>(date.month());
  time.Day = static_cast<unsigned>(date.day());
  time.Hour = time_of_day.hours().count();
  time.Minute = time_of_day.minutes().count();
  time.Second = time_of_day.seconds().count();
  time.TimeZone = time_zone_;
  time.Daylight = daylight_;
  return time;
}

bool RealTimeClock::Set(const EFI_TIME& time) {
  const year_month_day date = year(time.Year) / time.Month / time.Day;
  // ok() rejects dates such as 30 February. Nothing is stored until the checks have passed, so a
  // refused time leaves the clock as it was.
  if (!date.ok() || time.Year < kFirstYear || time.Year > kLastYear) return false;
  if (hours(time.Hour) >= 24h || minutes(time.Minute) >= 1h || seconds(time.Second) >= 1min) {
    return false;
  }
  // Taking off the time already run makes Get() return this time now: 08:00:00 set 30 seconds
  // after power-on is stored as 07:59:30.
  origin_ = sys_days(date).time_since_epoch() + hours(time.Hour) + minutes(time.Minute) +
            seconds(time.Second) - SincePowerOn();
  time_zone_ = time.TimeZone;
  daylight_ = time.Daylight;
  return true;
}

EFI_STATUS RealTimeClock::GetTime(EFI_TIME* time, const void*) {
  if (!time) return EFI_INVALID_PARAMETER;
  if (broken) return EFI_DEVICE_ERROR;
  *time = Get();
  return EFI_SUCCESS;
}

EFI_STATUS RealTimeClock::SetTime(const EFI_TIME* time) {
  if (broken || PowerIsOff()) return EFI_DEVICE_ERROR;
  return time && Set(*time) ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

EFI_STATUS RealTimeClock::SetWakeupTime(bool enable, const EFI_TIME* time) {
  if (enable && !time) return EFI_INVALID_PARAMETER;
  // The time is read only when arming, so disarming may pass null.
  alarm_ = enable ? std::optional(*time) : std::nullopt;
  return EFI_SUCCESS;
}

}  // namespace parlen::host
