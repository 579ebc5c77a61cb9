// The jumpers that clear the passwords and the settings. The virtual board has them on a setup
// page.
#pragma once

#include <cstdint>
#include <string_view>

namespace parlen::virtual_board {

// Under kVirtualBoardGuid, and out of the operating system's reach.
inline constexpr std::string_view kClearJumpersName = "ClearJumpers";

struct ClearJumpers {
  uint8_t passwords;
  uint8_t settings;  // Comes off by itself when it has been read.
};

// Publishes their positions at this start, as the password-clear request service.
void InstallClearJumpers();

}  // namespace parlen::virtual_board
