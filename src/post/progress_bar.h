// The bar that other drivers advance on the logo screen.
#pragma once

#include <cstdint>

#include "uefi/types.h"

namespace parlen {

// The width is rounded down to whole steps. The bar stays invisible until ShowPostProgressBar.
EFI_STATUS SetUpPostProgressBar(uint64_t x, uint64_t y, uint64_t width, uint64_t height,
                                uint64_t steps);
void AdvancePostProgressBar();
// Counts as a step.
void ShowPostProgressBar();

}  // namespace parlen
