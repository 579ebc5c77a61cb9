// The board's slot map: the bus behind each slot code, from the bridges of the virtual PC.
#pragma once

namespace parlen::virtual_board {

void InstallPciSlotMap();

}  // namespace parlen::virtual_board
