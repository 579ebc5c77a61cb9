// The standard way for a form driver to ask the user something, shown as one of setup's boxes. Some
// drivers refuse all their callbacks on a firmware that lacks it.
#pragma once

#include "uefi/hii.h"

namespace parlen::virtual_board {

// `strings` is the board's own package.
void InstallHiiPopupService(EFI_HII_HANDLE strings);

}  // namespace parlen::virtual_board
