// The hardware monitor inside the Super-I/O chip, at its index port 0x295 and data port 0x296.
// Register 0x4E of every bank chooses the bank; bank 0 holds the case-open flag, which stays set
// until it is cleared through register 0x46.
//
// Bank 0 also holds the sensors' readings, which the board's thermal model moves on by the time
// that the firmware's clock shows has passed whenever one is read:
//   0x20, 0x21  CPU temperature: whole degrees Celsius (signed), then tenths
//   0x22, 0x23  board temperature, the same way
//   0x24, 0x25  system temperature 3, the same way
//   0x30 to 0x3B  the fan counts of CPU fan 1, chassis fans 1, 2 and 3, CPU fan 2 and the power
//                 fan, two bytes each, high byte first: 1350000 / count is the speed in RPM, and
//                 0xFFFF is a fan that stands still.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "virtual_board/chips/port_device.h"
#include "virtual_board/chips/thermal_model.h"

namespace parlen::virtual_board {

class HardwareMonitorChip : public PortDevice {
 public:
  static constexpr uint16_t kIndexPort = 0x295;
  static constexpr uint16_t kDataPort = 0x296;
  static constexpr uint8_t kBanks = 16;
  static constexpr uint8_t kBankRegister = 0x4E;
  static constexpr uint8_t kCpuTemperature = 0x20;
  static constexpr uint8_t kBoardTemperature = 0x22;
  static constexpr uint8_t kSystemTemperature3 = 0x24;
  static constexpr int kTemperatures = 3;
  static constexpr uint8_t kFanCounts = 0x30;
  static constexpr int kFanHeaders = 6;
  static constexpr uint32_t kCountClock = 1'350'000;
  static constexpr uint16_t kStoppedCount = 0xFFFF;

  bool Decodes(uint16_t port) const override;
  uint8_t Read(uint16_t port) override;
  void Write(uint16_t port, uint8_t value) override;

  // The readings and settings of a bank, as the sensors and the firmware left them.
  uint8_t Register(uint8_t bank, uint8_t reg) const;
  void SetRegister(uint8_t bank, uint8_t reg, uint8_t value);

  // The board powers on at ambient temperature now.
  void PowerOn() { CatchUp(); }

  bool case_opened() const { return case_opened_; }
  void OpenCase() { case_opened_ = true; }

 private:
  static bool HoldsReading(uint8_t reg);
  // The reading at a register of bank 0 that holds one.
  uint8_t Reading(uint8_t reg);
  void CatchUp();

  ThermalState thermal_;
  std::optional<int64_t> last_second_;
  uint8_t index_ = 0;
  uint8_t bank_ = 0;
  std::array<std::array<uint8_t, 0x100>, kBanks> banks_{};
  bool case_opened_ = false;
};

HardwareMonitorChip& HardwareMonitor();

}  // namespace parlen::virtual_board
