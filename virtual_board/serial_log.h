// Lines for the person who watches the virtual PC's serial console: what the board's services
// were asked to do. They reach the serial port whatever the screen shows.
#pragma once

#include <string_view>

namespace parlen::virtual_board {

void LogToSerial(std::string_view line);

}  // namespace parlen::virtual_board
