// The board's mail service: a support mail goes by SMTP, over the firmware's own TCP, to the
// board maker's relay, which takes it for the support address.
#pragma once

#include <cstdint>

namespace parlen::virtual_board {

// Where the relay is, and whom the mail is for: settings of the board.
inline constexpr uint8_t kMailRelayAddress[4] = {10, 0, 2, 120};
inline constexpr uint16_t kMailRelayPort = 25;
inline constexpr const char* kSupportAddress = "support@parlen.example";

void InstallMailService();

}  // namespace parlen::virtual_board
