// The firmware update from the internet: the current release of this board asked for, shown,
// downloaded from the chosen server, kept on a USB disk, programmed, and the machine reset.
#pragma once

namespace parlen {

// A handler of the first entry to setup: publishes the protocol for the board's setup item.
void InstallSkyburnProtocol();
// Runs the update when its schedule says it is due; the boot goes on when there is none.
void RunAutoSkyfetchStep();

}  // namespace parlen
