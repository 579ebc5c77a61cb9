// The recovery image that the earlier boot phase hands over in its HOB list.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/bytes.h"
#include "uefi/vendor/flash_hob.h"

namespace parlen {

// The image address of the first flash-image HOB, in a list whose boot mode asks for a flash.
// The walk ends at the end HOB, at a length below a HOB header or at the end of the bytes.
std::optional<uint64_t> FindFlashImageHob(ByteView hobs);
// The same over the firmware's own HOB list.
std::optional<uint64_t> FindRecoveryImage();

}  // namespace parlen
