// The board's memory-information service: what its memory training knows of each module, as
// tables of timings for the memory-timing screen, and the limit of its memory clock.
#pragma once

namespace parlen::virtual_board {

// Also writes NBPlatformData.
void InstallMemoryInfo();

// Opens the memory-timing screen, once the setup driver has given the service its entry.
void ShowMemoryTimings();

}  // namespace parlen::virtual_board
