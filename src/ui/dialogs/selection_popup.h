// A selection list that runs by itself, inside or outside setup.
#pragma once

#include <span>

#include "platform/result.h"
#include "uefi/vendor/post_services.h"
#include "ui/dialogs/selection_list.h"

namespace parlen {

// The id of the chosen item; EFI_ABORTED for a cancel. Without items it says that there is no boot
// device, and can only be cancelled.
Result<size_t> RunSelectionPopup(std::u16string title, std::vector<ListItem> items);

// For another driver's records: leaves out the hidden ones and gives an index into `items`.
Result<size_t> RunSelectionPopup(EFI_HII_HANDLE package, EFI_STRING_ID title,
                                 std::span<const PostSelectionItem> items);

}  // namespace parlen
