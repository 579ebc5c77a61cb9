// Sets the real-time clock's alarm from the board's settings.
#pragma once

#include "platform/setup_variable.h"

namespace parlen::virtual_board {

// The clock can be set only a day ahead, so the alarm is armed at each boot when it falls within
// the next 24 hours.
void ArmWakeAlarm(const WakeAlarm& alarm);

}  // namespace parlen::virtual_board
