// The hardware monitor inside the Super-I/O chip, at its index port 0x295 and data port 0x296.
// Register 0x4E of every bank chooses the bank; bank 0 holds the case-open flag, which stays set
// until it is cleared through register 0x46.
#pragma once

#include <array>
#include <cstdint>

#include "virtual_board/chips/port_device.h"

namespace parlen::virtual_board {

class HardwareMonitorChip : public PortDevice {
 public:
  static constexpr uint16_t kIndexPort = 0x295;
  static constexpr uint16_t kDataPort = 0x296;
  static constexpr uint8_t kBanks = 16;
  static constexpr uint8_t kBankRegister = 0x4E;

  bool Decodes(uint16_t port) const override;
  uint8_t Read(uint16_t port) override;
  void Write(uint16_t port, uint8_t value) override;

  // The readings and settings of a bank, as the sensors and the firmware left them.
  uint8_t Register(uint8_t bank, uint8_t reg) const;
  void SetRegister(uint8_t bank, uint8_t reg, uint8_t value);

  bool case_opened() const { return case_opened_; }
  void OpenCase() { case_opened_ = true; }

 private:
  uint8_t index_ = 0;
  uint8_t bank_ = 0;
  std::array<std::array<uint8_t, 0x100>, kBanks> banks_{};
  bool case_opened_ = false;
};

HardwareMonitorChip& HardwareMonitor();

}  // namespace parlen::virtual_board
