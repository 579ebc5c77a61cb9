// The board's Super-I/O chip, at its configuration ports 0x2E and 0x2F. It is strict as the part
// is: its registers answer only between the two-byte entry key and the exit key, and an access
// outside that is refused and counted. The pins that it drives reach the rest of the board.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "virtual_board/chips/port_device.h"

namespace parlen::virtual_board {

class SuperIoChip : public PortDevice {
 public:
  static constexpr uint16_t kIndexPort = 0x2E;
  static constexpr uint16_t kDataPort = 0x2F;
  static constexpr uint8_t kDevices = 16;
  // The logical devices of the board's ports, and the register that switches each on.
  static constexpr uint8_t kParallelPort = 0x01;
  static constexpr uint8_t kSerialPortA = 0x02;
  static constexpr uint8_t kSerialPortB = 0x03;
  static constexpr uint8_t kKeyboardController = 0x05;
  static constexpr uint8_t kActivate = 0x30;

  using Access = PortAccess;

  SuperIoChip();

  bool Decodes(uint16_t port) const override;
  uint8_t Read(uint16_t port) override;
  void Write(uint16_t port, uint8_t value) override;

  // What the chip holds, as its registers read once it is unlocked.
  uint8_t Register(uint8_t device, uint8_t reg) const;

  // The level of the power switch of the disks behind SATA_PWR_1: an input pin is pulled high.
  bool DiskPowerOn() const;
  // The board strap that says how the M.2 socket shares its lanes.
  void SetStrap(bool set) { strap_ = set; }

  // Tests read the traffic on the ports, and the accesses that the locked chip refused.
  void StartTrace() { trace_.clear(), tracing_ = true; }
  const std::vector<Access>& trace() const { return trace_; }
  unsigned refused() const { return refused_; }

 private:
  enum class Mode { kLocked, kHalfKey, kOpen };

  uint8_t& Cell(uint8_t reg);
  uint8_t ReadRegister(uint8_t reg);

  Mode mode_ = Mode::kLocked;
  uint8_t index_ = 0;
  uint8_t device_ = 0;
  std::array<uint8_t, 0x30> global_{};
  std::array<std::array<uint8_t, 0x100>, kDevices> devices_{};
  bool strap_ = true;
  bool tracing_ = false;
  std::vector<Access> trace_;
  unsigned refused_ = 0;
};

SuperIoChip& SuperIo();

}  // namespace parlen::virtual_board
