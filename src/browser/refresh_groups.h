// Questions with a REFRESH_ID are read again when their event group is signalled.
#pragma once

#include "browser/records.h"
#include "uefi/types.h"

namespace parlen {

EFI_STATUS CreateRefreshGroupEvent(const ControlInfo& control);
void CloseRefreshGroupEvents(EFI_HII_HANDLE handle);
void CloseAllRefreshGroupEvents();

// For the setup loop: refreshes the questions whose group was signalled since the last call.
// True when `current_page` must be drawn again.
bool ProcessRefreshGroups(size_t current_page);

}  // namespace parlen
