// The running firmware's identity, which the board publishes for the tools.
#pragma once

#include "uefi/vendor/firmware_id.h"

namespace parlen::virtual_board {

// The record that FirmwareIdProtocol points at. It lives as long as the board, so a later step
// may fill it from the image in the flash before anybody reads it.
FirmwareIdRecord& BoardFirmwareId();

void InstallFirmwareId();

}  // namespace parlen::virtual_board
