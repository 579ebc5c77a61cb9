// setup.fv where the virtual PC's flash holds it: deflated, in the flash's outer volume, beside the
// compressed volume of the drivers, so that the firmware does not unpack it at power-on along with
// every driver. The board's flash is mapped just below 4 GiB, as on any PC.
#pragma once

#include <optional>

#include "platform/buffer.h"

namespace parlen::virtual_board {

// setup.fv unpacked from the flash window, if a volume there holds it.
std::optional<Buffer<>> ReadSetupVolumeFromFlash();

}  // namespace parlen::virtual_board
