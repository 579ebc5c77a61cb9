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

// How one fan follows temperature. The firmware's fan control applies it; the fan-curve screen
// edits it. Which bytes count depends on the mode: see board/fan_curve/fan_model.h.
struct [[gnu::packed]] FanSetupBlock {
  uint8_t mode;
  uint8_t monitor;
  uint8_t temperatures[5];  // Of the points P1 to P5, in degrees Celsius.
  uint8_t pwms[4];          // Of P1 to P4, in percent; P5 is always 100.
  bool operator==(const FanSetupBlock&) const = default;
};
static_assert(sizeof(FanSetupBlock) == 11);

// What the board's memory training takes instead of its own choice. Zero is its own choice.
struct [[gnu::packed]] MemoryTimings {
  uint8_t frequency;  // A frequency code: a stock rate, or the ratio under a raised base clock.
  uint8_t reserved_186;
  uint8_t cas_latency;
  uint8_t ras_to_cas_delay;
  uint8_t row_precharge;
  uint8_t active_to_precharge;
  uint8_t reserved_191;
  uint16_t refresh_cycle;
  uint8_t row_to_row_short;
  uint8_t row_to_row_long;
  uint8_t reserved_196[3];
  uint8_t four_activate_window;
  uint8_t reserved_200[6];
  uint8_t cas_to_cas_long;
};
static_assert(sizeof(MemoryTimings) == 22);

// The board keeps its own settings clear of the bytes that the driver's board code uses.
struct [[gnu::packed]] Setup {
  // The virtual board's own settings, which the driver does not interpret.
  uint8_t legacy_bios;
  uint8_t network_boot;
  uint8_t shell_boot;
  uint8_t pointer;
  uint8_t num_lock;
  uint8_t double_click_time;  // In tenths of a second.
  uint8_t free_for_the_board[2];
  uint8_t platform_copy[13];  // Copied from the platform's record when defaults are loaded.
  WakeAlarm wake_alarm;
  uint8_t more_for_the_board[23];

  // Fan curves, memory timings, clocks and chipset options stand at fixed places from here on.
  FanSetupBlock cpu_fan;
  FanSetupBlock chassis_fan_1;
  uint8_t between_fans[11];
  FanSetupBlock chassis_fan_2;
  FanSetupBlock chassis_fan_3;
  uint8_t tuning_104[54];
  uint8_t legacy_rsdp_wipe;  // 1: a legacy boot wipes the ACPI pointer's copy
  uint8_t tuning_159[17];
  uint8_t option_key;  // latched by its key combination at POST
  uint8_t tuning_177[8];
  MemoryTimings memory_timings;
  uint8_t tuning_207[48];
  // A change of these in setup needs a platform reset.
  uint8_t reset_option_255;
  uint8_t reset_option_256;
  uint8_t tuning_257[2];
  uint8_t reset_option_259;
  uint8_t tuning_260[7];
  uint8_t reset_mode_267;  // only a change away from 12 counts
  uint8_t tuning_268[31];
  uint8_t reset_switch_299;  // only a change from 1 to 0 counts
  uint8_t reset_option_300;
  uint8_t memory_frequency_source;  // cleared whenever a memory frequency is chosen
  uint8_t tuning_302[59];
  uint8_t full_hd_text_mode;
  uint8_t boot_picker;
  uint8_t picker_countdown;
  uint8_t picker_seconds;
  uint8_t reserved[5];
  PasswordCheck password_check;
  uint8_t first_page;
  uint16_t memory_millivolts;
  uint16_t memory_voltage_offset;
  uint8_t tuning_376[45];
  uint16_t clock_value;  // the base clock in 0.1 MHz; 0 or below 960 counts as 1000
  uint8_t clock_setting_1;
  uint8_t clock_setting_2;
  uint8_t clock_mode;                // 4: follows the clock value
  uint8_t chipset_clear_options[4];  // any at 1 clears a chipset option on save
  uint8_t tuning_430[5];
  uint8_t thunderbolt_support;
  uint8_t tuning_436;
  uint8_t thunderbolt_option;
  uint8_t thunderbolt_location;
  uint8_t tuning_439[9];
  uint8_t thunderbolt_security;  // the security level plus one
  uint8_t tuning_449[15];
};
static_assert(sizeof(Setup) == 464);
static_assert(offsetof(Setup, platform_copy) == 8 && offsetof(Setup, wake_alarm) == 21);
static_assert(offsetof(Setup, cpu_fan) == 49 && offsetof(Setup, chassis_fan_1) == 60);
static_assert(offsetof(Setup, chassis_fan_2) == 82 && offsetof(Setup, chassis_fan_3) == 93);
static_assert(offsetof(Setup, tuning_104) == 104 && offsetof(Setup, legacy_rsdp_wipe) == 158);
static_assert(offsetof(Setup, option_key) == 176 && offsetof(Setup, memory_timings) == 185);
static_assert(offsetof(Setup, reset_option_255) == 255 && offsetof(Setup, reset_option_259) == 259);
static_assert(offsetof(Setup, reset_mode_267) == 267 && offsetof(Setup, reset_switch_299) == 299);
static_assert(offsetof(Setup, memory_frequency_source) == 301);
static_assert(offsetof(Setup, memory_millivolts) == 372);
static_assert(offsetof(Setup, full_hd_text_mode) == 361 && offsetof(Setup, password_check) == 370);
static_assert(offsetof(Setup, clock_value) == 421 && offsetof(Setup, chipset_clear_options) == 426);
static_assert(offsetof(Setup, thunderbolt_support) == 435);
static_assert(offsetof(Setup, thunderbolt_location) == 438);
static_assert(offsetof(Setup, thunderbolt_security) == 448);

// The chipset's settings, of the board's chipset forms.
inline constexpr std::u16string_view kChipsetSetupName = u"ChipsetSetup";
struct [[gnu::packed]] ChipsetSetup {
  uint8_t head[223];
  uint8_t usb_legacy_option;  // cleared on save when a USB or clock option asks for it
  uint8_t chipset_224[76];
  uint8_t sata_hot_plug;  // with `sata_aggressive_link`: the disk power saver may probe
  uint8_t chipset_301[62];
  uint8_t sata_aggressive_link;
  uint8_t chipset_364[4521];
  uint8_t engine_menu_mode;  // 3: no engine-menu hot key
  uint8_t chipset_4886[1202];
};
static_assert(sizeof(ChipsetSetup) == 6088);
static_assert(offsetof(ChipsetSetup, usb_legacy_option) == 223);
static_assert(offsetof(ChipsetSetup, sata_hot_plug) == 300);
static_assert(offsetof(ChipsetSetup, sata_aggressive_link) == 363);
static_assert(offsetof(ChipsetSetup, engine_menu_mode) == 4885);

inline constexpr std::u16string_view kUsbSupportName = u"UsbSupport";
struct [[gnu::packed]] UsbSupport {
  uint8_t head[33];
  uint8_t clear_options[2];  // either at 1 clears a chipset option on save
};
static_assert(sizeof(UsbSupport) == 35);

// Nothing when the variable is missing or too short.
inline std::optional<Setup> ReadSetupVariable() {
  const auto variable = ReadVariable(kSetupVariableName, kSetupVariableGuid);
  return variable ? Load<Setup>(variable->data) : std::nullopt;
}

}  // namespace parlen
