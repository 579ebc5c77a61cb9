#include "virtual_board/chips/hardware_monitor.h"

#include "platform/module_state.h"

namespace parlen::virtual_board {
namespace {

constexpr uint8_t kBankMask = 0x0F;
constexpr uint8_t kFlags = 0x42;
constexpr uint8_t kCaseOpened = 0x10;
constexpr uint8_t kFlagsClear = 0x46;
constexpr uint8_t kClearCaseOpened = 0x80;

}  // namespace

bool HardwareMonitorChip::Decodes(uint16_t port) const {
  return port == kIndexPort || port == kDataPort;
}

uint8_t HardwareMonitorChip::Read(uint16_t port) {
  if (port == kIndexPort) return index_;
  if (index_ == kBankRegister)
    return static_cast<uint8_t>((banks_[0][kBankRegister] & ~kBankMask) | bank_);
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
  } else if (bank_ == 0 && index_ == kFlags) {
    // The flags are the sensors' to set.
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

HardwareMonitorChip& HardwareMonitor() { return State<HardwareMonitorChip>(); }

}  // namespace parlen::virtual_board
