// The console-control service. In graphics mode, console text stays off the screen; a serial
// console still gets it.
#pragma once

#include "uefi/vendor/console_control.h"

namespace parlen::virtual_board {

// To be called once the consoles are connected.
void InstallConsoleControl();

// A change of mode clears the screen.
void SetScreenMode(ConsoleMode mode);

}  // namespace parlen::virtual_board
