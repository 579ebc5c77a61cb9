// The board's table of places for the board-picture browser and the system report.
#pragma once

#include <span>

#include "board/board_view/hotspot.h"

namespace parlen {

inline constexpr size_t kHotspotRows = 94;

std::span<const HotspotRow, kHotspotRows> HotspotRows();

}  // namespace parlen
