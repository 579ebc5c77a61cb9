// The running firmware's identity as chip A holds it: the identity copy of the image in the chip,
// which the board's record then reports. A chip without one (blank, or cut short by a power loss)
// leaves the board's own identity.
#pragma once

#include <optional>

#include "platform/bytes.h"
#include "uefi/vendor/firmware_id.h"

namespace parlen::virtual_board {

// The highest identity copy in the image's top that carries the record's signature and model.
std::optional<FirmwareIdentity> FindImageIdentity(ByteView image, const FirmwareIdentity& board);

// Fills the published record from chip A, and names the firmware's revision after it.
void TakeFirmwareIdFromChipA();

}  // namespace parlen::virtual_board
