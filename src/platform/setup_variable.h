// The board's Setup variable, which the driver and the board's own forms share.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/variables.h"

namespace parlen {

inline constexpr std::u16string_view kSetupVariableName = u"Setup";
inline constexpr EFI_GUID kSetupVariableGuid = Guid("EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9");
// Of the board maker's other variables.
inline constexpr EFI_GUID kBoardVariableGuid = Guid("8F132913-6907-4192-A227-6CBCD7A50E6C");

enum class PasswordCheck : uint8_t { kAtSetup = 1, kAtEveryBoot = 2 };

struct [[gnu::packed]] WakeAlarm {
  uint8_t enabled;
  uint8_t day;  // Of the month; 0 is every day.
  uint8_t hour;
  uint8_t minute;
  uint8_t second;
};

struct [[gnu::packed]] Setup {
  // The board's own settings, which the driver does not interpret.
  uint8_t legacy_bios;
  uint8_t network_boot;
  uint8_t shell_boot;
  uint8_t pointer;
  uint8_t num_lock;
  uint8_t double_click_time;  // In tenths of a second.
  WakeAlarm wake_alarm;
  uint8_t free_for_the_board[38];

  // Fan curves, memory timings and chipset options stand at fixed places in these two areas.
  uint8_t tuning[312];
  uint8_t full_hd_text_mode;
  uint8_t boot_picker;
  uint8_t picker_countdown;
  uint8_t picker_seconds;
  uint8_t reserved[5];
  PasswordCheck password_check;
  uint8_t first_page;
  uint8_t more_tuning[92];
};
static_assert(sizeof(Setup) == 464);
static_assert(offsetof(Setup, tuning) == 49 && offsetof(Setup, full_hd_text_mode) == 361);
static_assert(offsetof(Setup, password_check) == 370);

// Nothing when the variable is missing or too short.
inline std::optional<Setup> ReadSetupVariable() {
  const auto variable = ReadVariable(kSetupVariableName, kSetupVariableGuid);
  return variable ? Load<Setup>(variable->data) : std::nullopt;
}

}  // namespace parlen
