/*
 * Keeps up to 4096 written codes and logs each change of code to the serial console until the line
 * limit.
 */
#include "virtual_board/chips/post_code_port.h"

#include <string>

#include "platform/module_state.h"
#include "platform/print.h"
#include "platform/text.h"
#include "virtual_board/serial_log.h"

namespace parlen::virtual_board {

void PostCodePort::Write(uint16_t, uint8_t value) {
  constexpr size_t kMaxCodes = 4096;
  if (codes_.size() < kMaxCodes) codes_.push_back(value);
  // The line count lets a first code of 0x00 through, although `last_` starts at 0.
  const bool repeated = lines_ > 0 && value == last_;
  last_ = value;
  // With a limit of 64, the 65th line is the closing notice; the count then stays at 65 and later
  // codes log nothing.
  if (repeated || lines_ > kMaxLines) return;
  ++lines_;
  LogToSerial(lines_ > kMaxLines ? std::string("POST code: further codes are not shown")
                                 : UnicodeToAscii(UnicodeSPrint(u"POST code: %02X", value)));
}

PostCodePort& PostCodes() { return State<PostCodePort>(); }

}  // namespace parlen::virtual_board
