// The board's Thunderbolt host router, behind the processor's second x8 port at 0:1.1. It is off
// while its force-power pin (GPIO 28) is low, and its configuration space then reads all ones; it
// answers 100 ms after the pin goes high. Its firmware takes commands through a mailbox in its
// configuration space: a command written to dword 0x54C is done a few reads of the status at 0x548
// later. The security level lives in the router's own flash, which a board variable keeps.
#pragma once

#include <cstdint>

#include "platform/bytes.h"

namespace parlen::virtual_board {

class ThunderboltRouter {
 public:
  static constexpr uint8_t kRootDevice = 1;
  static constexpr uint8_t kRootFunction = 1;
  static constexpr uint8_t kBus = 0x3C;

  // Reads the level from the router's flash and wires the router to its power pin.
  void PowerOn();
  // True when the place belongs to the root port or the router; then `value` was read or written.
  bool Access(bool write, uint8_t bus, uint8_t device, uint8_t function, uint16_t reg,
              MutableByteView value);

  uint8_t level() const { return level_; }
  bool answers() const { return fitted_ && powered_ && booted(); }
  // Writes that reached the router while it was off, which no driver should send.
  unsigned writes_while_off() const { return writes_while_off_; }
  // A router whose firmware hangs takes commands but never finishes them.
  void SetHung(bool hung) { hung_ = hung; }
  // A board without the router: the port leads nowhere, powered or not.
  void SetFitted(bool fitted) { fitted_ = fitted; }

 private:
  void SetPower(bool on);
  bool booted() const;
  uint32_t ReadDword(uint16_t dword);
  void WriteDword(uint16_t dword, uint32_t value);
  void Run(uint32_t command);

  bool powered_ = false;
  uint64_t powered_at_ = 0;
  uint8_t level_ = 1;
  uint32_t status_ = 0;
  uint32_t command_ = 0;
  unsigned busy_reads_ = 0;
  bool hung_ = false;
  bool fitted_ = true;
  unsigned writes_while_off_ = 0;
};

ThunderboltRouter& Thunderbolt();

}  // namespace parlen::virtual_board
