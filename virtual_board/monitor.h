// What a board's graphics driver would say about the monitor.
#pragma once

namespace parlen::virtual_board {

// Names the display's starting resolution as its preferred one, unless the firmware has an EDID of
// its own. Otherwise the logo would change the video mode under the text console.
void DescribeMonitor();

}  // namespace parlen::virtual_board
