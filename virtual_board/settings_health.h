// A driver that watches over the board's stored settings, and reports through the driver-health
// protocol. It has two controllers: the settings, and a backup from which they can be mended.
#pragma once

namespace parlen::virtual_board {

// The HII protocols must have been located.
void InstallSettingsHealthDriver();

}  // namespace parlen::virtual_board
