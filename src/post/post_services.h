// What the driver offers to the rest of the firmware during the POST.
#pragma once

#include <string_view>

#include "uefi/types.h"
#include "uefi/vendor/post_services.h"

namespace parlen {

// The interfaces that the driver entry installs.
const PostServicesProtocol* PostServicesInterface();
const BgrtInvalidateProtocol* BgrtInvalidateInterface();

// Prints a line on the POST console, unless setup owns the screen.
EFI_STATUS PostMessage(std::u16string_view text);
// Leaves the logo for the text screen.
EFI_STATUS SwitchToPostScreen();

}  // namespace parlen
