// The built-in colour scheme of the setup controls. Controls ask through HookGetColours.
#pragma once

#include "platform/hooks.h"

namespace parlen {

// In the order in which the hook hands them out. A frame changes it while it creates its controls.
SetupColours& ColourTable();
SetupColours GetColours();

}  // namespace parlen
