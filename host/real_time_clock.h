// The calendar clock behind GetTime and SetTime. It runs with the virtual time.
#pragma once

#include "host/events.h"

namespace parlen::host {

class RealTimeClock {
 public:
  // Starts at noon on 15 June 2024.
  RealTimeClock();

  EFI_TIME Get() const;
  // False when there is no such date or time.
  bool Set(const EFI_TIME& time);
  // What SetWakeupTime has armed.
  const std::optional<EFI_TIME>& alarm() const { return alarm_; }

  // Makes GetTime and SetTime answer EFI_DEVICE_ERROR.
  bool broken = false;

  void PowerOn(EFI_RUNTIME_SERVICES& services);
  void PowerOff();
  static RealTimeClock& Instance();

 private:
  EFI_STATUS GetTime(EFI_TIME* time, const void* capabilities);
  EFI_STATUS SetTime(const EFI_TIME* time);
  EFI_STATUS SetWakeupTime(bool enable, const EFI_TIME* time);

  // The calendar time at power-on, since 1970.
  Duration origin_;
  int16_t time_zone_;
  uint8_t daylight_ = 0;
  std::optional<EFI_TIME> alarm_;
};

}  // namespace parlen::host
