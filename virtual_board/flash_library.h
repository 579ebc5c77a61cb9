// The board's flash services: the flash device over the SPI part, and the flash library, which
// checks an image's signature with the board's public key and programs it through the device.
#pragma once

#include "platform/bytes.h"
#include "uefi/types.h"

namespace parlen::virtual_board {

void InstallFlashServices();

// EFI_SECURITY_VIOLATION unless a 16 MiB image carries a valid signature of the board's key.
EFI_STATUS VerifyFirmwareSignature(ByteView image);

// The Tools item: the setup driver's flash from disk, through the slot that it filled.
void RunFlashFromDiskTool();
// The Tools item that asks whether the running firmware is to be copied into the other chip.
void RunBackupChipCopyTool();

}  // namespace parlen::virtual_board
