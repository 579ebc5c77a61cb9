// What the Super-I/O's devices are, as its driver records them at POST for the setup's board view.
#pragma once

namespace parlen::virtual_board {

void RecordSioDeviceStatus();

}  // namespace parlen::virtual_board
