// A chip that answers at I/O ports. The chipset hands it every access to a port that it decodes,
// one byte a port: a wider access reaches the ports from the lowest up.
#pragma once

#include <cstdint>

namespace parlen::virtual_board {

// One access on a port, as a chip's trace keeps it for tests.
struct PortAccess {
  bool write;
  uint16_t port;
  uint8_t value;
  bool operator==(const PortAccess&) const = default;
};

class PortDevice {
 public:
  virtual ~PortDevice() = default;

  virtual bool Decodes(uint16_t port) const = 0;
  virtual uint8_t Read(uint16_t port) = 0;
  virtual void Write(uint16_t port, uint8_t value) = 0;
};

// The chipset asks the devices in the order attached, before its own registers. A device lives in
// a module state record, so that it outlasts every access.
void AttachPortDevice(PortDevice& device);

}  // namespace parlen::virtual_board
