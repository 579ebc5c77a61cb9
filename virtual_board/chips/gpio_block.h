// The chipset's GPIO block at I/O 0x500-0x54F: pins 0-75 in three banks, each with a use-select
// register (a set bit makes the pin a GPIO, a clear one leaves it to its native function), a
// direction register (a set bit makes it an input) and a level register. It is strict as the part
// is: a level bit follows writes only while its pin is a GPIO output, an input's bit reads the
// board's signal, a native pin's reads 0, and the block's other bytes read 0 and take nothing.
// Refused writes are counted.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "virtual_board/chips/port_device.h"

namespace parlen::virtual_board {

class GpioBlock : public PortDevice {
 public:
  static constexpr uint16_t kBase = 0x500;
  static constexpr uint16_t kSize = 0x50;
  static constexpr unsigned kPins = 76;

  // What the board wires to the pins.
  static constexpr unsigned kBootChipAPin = 5;            // high: the board started from chip A
  static constexpr unsigned kThunderboltPowerPin = 28;    // driven high: the router is powered
  static constexpr unsigned kGraphicsCardsStrapPin = 40;  // high: any number of cards is allowed
  // The presence detects of the slots and sockets, low while a card is in them, and the switch
  // that gives the shared lanes to the third PCIe slot (high) or the vertical M.2 socket (low).
  static constexpr std::array<unsigned, 5> kPresencePins = {2, 3, 7, 9, 69};
  static constexpr unsigned kLaneSwitchPin = 71;

  using Access = PortAccess;

  GpioBlock();

  bool Decodes(uint16_t port) const override;
  uint8_t Read(uint16_t port) override;
  void Write(uint16_t port, uint8_t value) override;

  // The level of the board's signal at a pin, which an input reads.
  void SetSignal(unsigned pin, bool high);
  // Whether the chipset drives the pin high: a GPIO output whose level bit is set.
  bool DrivesHigh(unsigned pin) const;
  // The chip on the other end of an output learns when the pin goes high or low.
  using Watcher = void (*)(bool high);
  void Watch(unsigned pin, Watcher watcher);

  // Tests read the traffic on the ports, and the bits that writes tried to change in vain.
  void StartTrace() { trace_.clear(), tracing_ = true; }
  const std::vector<Access>& trace() const { return trace_; }
  unsigned refused() const { return refused_; }

 private:
  struct Bank {
    uint32_t use_select;
    uint32_t direction;
    uint32_t latch;   // what a write to the level register left for the outputs
    uint32_t signal;  // the board's levels at the pins
    uint32_t pins;    // the pins that the bank has
  };
  enum class Register { kUseSelect, kDirection, kLevel };
  struct Place {
    Bank* bank;
    Register reg;
    unsigned shift;  // of the byte within the register's dword
  };

  std::optional<Place> PlaceOf(uint16_t port);
  static uint32_t LevelOf(const Bank& bank);

  std::array<Bank, 3> banks_{};
  std::vector<std::pair<unsigned, Watcher>> watchers_;
  bool tracing_ = false;
  std::vector<Access> trace_;
  unsigned refused_ = 0;
};

GpioBlock& Gpio();

}  // namespace parlen::virtual_board
