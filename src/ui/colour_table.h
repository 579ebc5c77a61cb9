// The built-in answer of HookGetColours. The graphical controls have colours of their own.
#pragma once

#include "platform/hooks.h"

namespace parlen {

// Text attributes, in the order in which the hook hands them out.
SetupColours GetColours();

}  // namespace parlen
