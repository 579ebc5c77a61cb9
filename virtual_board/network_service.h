// The board's network service and its choice of download server, over the firmware's own TCP.
#pragma once

namespace parlen::virtual_board {

void InstallNetworkService();

}  // namespace parlen::virtual_board
