// Port 0x80, where the firmware writes its progress codes. The board shows them on the virtual
// PC's serial console, as a POST-code display on a real board would: one line for each new code,
// and only so many lines a power-on, so that a firmware that writes in a loop does not flood it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "virtual_board/chips/port_device.h"

namespace parlen::virtual_board {

class PostCodePort : public PortDevice {
 public:
  static constexpr uint16_t kPort = 0x80;
  static constexpr size_t kMaxLines = 64;

  bool Decodes(uint16_t port) const override { return port == kPort; }
  // The display holds the last code.
  uint8_t Read(uint16_t) override { return last_; }
  void Write(uint16_t port, uint8_t value) override;

  // The codes as they were written, repeats included, for tests.
  const std::vector<uint8_t>& codes() const { return codes_; }

 private:
  uint8_t last_ = 0;
  size_t lines_ = 0;
  std::vector<uint8_t> codes_;
};

PostCodePort& PostCodes();

}  // namespace parlen::virtual_board
