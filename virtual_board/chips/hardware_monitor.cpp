#include "virtual_board/chips/hardware_monitor.h"

#include <algorithm>

#include "platform/module_state.h"
#include "uefi/services.h"
#include "virtual_board/settings.h"

namespace parlen::virtual_board {
namespace {

constexpr uint8_t kBankMask = 0x0F;
constexpr uint8_t kFlags = 0x42;
constexpr uint8_t kCaseOpened = 0x10;
constexpr uint8_t kFlagsClear = 0x46;
constexpr uint8_t kClearCaseOpened = 0x80;
// A clock set back, or a long time unread, moves the model by at most this.
constexpr int64_t kLongestStep = 3600;

std::optional<int64_t> SecondsNow() {
  EFI_TIME time{};
  if (Failed(RuntimeServices().GetTime(&time, nullptr))) return std::nullopt;
  constexpr int64_t kDay = 86'400;
  // Months of 31 days: only the order matters, and the gap between two readings.
  return ((int64_t{time.Year} * 12 + time.Month) * 31 + time.Day) * kDay + time.Hour * 3600 +
         time.Minute * 60 + time.Second;
}

uint16_t FanCount(uint16_t rpm) {
  return rpm ? static_cast<uint16_t>(
                   std::min<uint32_t>(HardwareMonitorChip::kCountClock / rpm, 0xFFFE))
             : HardwareMonitorChip::kStoppedCount;
}

}  // namespace

bool HardwareMonitorChip::Decodes(uint16_t port) const {
  return port == kIndexPort || port == kDataPort;
}

uint8_t HardwareMonitorChip::Read(uint16_t port) {
  if (port == kIndexPort) return index_;
  if (index_ == kBankRegister)
    return static_cast<uint8_t>((banks_[0][kBankRegister] & ~kBankMask) | bank_);
  if (bank_ == 0 && HoldsReading(index_)) return Reading(index_);
  const uint8_t value = banks_[bank_][index_];
  if (bank_ == 0 && index_ == kFlags) {
    return static_cast<uint8_t>((value & ~kCaseOpened) | (case_opened_ ? kCaseOpened : 0));
  }
  if (bank_ == 0 && index_ == kFlagsClear) return value & ~kClearCaseOpened;
  return value;
}

void HardwareMonitorChip::Write(uint16_t port, uint8_t value) {
  if (port == kIndexPort) {
    index_ = value;
  } else if (index_ == kBankRegister) {
    bank_ = value & kBankMask;
    banks_[0][kBankRegister] = value;
  } else if (bank_ == 0 && (index_ == kFlags || HoldsReading(index_))) {
    // The flags and readings are the sensors' to set.
  } else if (bank_ == 0 && index_ == kFlagsClear) {
    if (value & kClearCaseOpened) case_opened_ = false;
    banks_[0][kFlagsClear] = value & ~kClearCaseOpened;
  } else {
    banks_[bank_][index_] = value;
  }
}

uint8_t HardwareMonitorChip::Register(uint8_t bank, uint8_t reg) const {
  return banks_[bank % kBanks][reg];
}

void HardwareMonitorChip::SetRegister(uint8_t bank, uint8_t reg, uint8_t value) {
  banks_[bank % kBanks][reg] = value;
}

void HardwareMonitorChip::CatchUp() {
  const auto now = SecondsNow();
  if (!now) return;
  if (last_second_ && *now > *last_second_) {
    StepThermal(thermal_, CurrentSetup(),
                static_cast<uint32_t>(std::min(*now - *last_second_, kLongestStep)));
  }
  last_second_ = now;
}

bool HardwareMonitorChip::HoldsReading(uint8_t reg) {
  return (reg >= kCpuTemperature && reg < kCpuTemperature + 2 * kTemperatures) ||
         (reg >= kFanCounts && reg < kFanCounts + 2 * kFanHeaders);
}

// The first byte of a pair brings the model up to date; the second reads the same moment.
uint8_t HardwareMonitorChip::Reading(uint8_t reg) {
  if (reg % 2 == 0) CatchUp();
  if (reg < kFanCounts) {
    // The third sensor sits at the air intake, halfway between the board and the room.
    const int32_t temperatures[kTemperatures] = {
        thermal_.cpu_millidegrees, thermal_.board_millidegrees,
        (thermal_.board_millidegrees + kAmbientMillidegrees) / 2};
    const int32_t tenths = temperatures[(reg - kCpuTemperature) / 2] / 100;
    return static_cast<uint8_t>(reg % 2 ? tenths % 10 : tenths / 10);
  }
  const int header = (reg - kFanCounts) / 2;
  const uint16_t count = FanCount(header < kModelledFans ? thermal_.rpm[header] : 0);
  return static_cast<uint8_t>(reg % 2 ? count & 0xFF : count >> 8);
}

HardwareMonitorChip& HardwareMonitor() { return State<HardwareMonitorChip>(); }

}  // namespace parlen::virtual_board
