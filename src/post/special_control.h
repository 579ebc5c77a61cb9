// What Enter does on setup's special links: boot overrides, exit items, and the items of generated
// lists.
#pragma once

#include "browser/records.h"

namespace parlen {

// True when the item booted something or ran an exit action. Does nothing for an ordinary link.
bool RunSpecialControlAction(const ControlInfo& control);

}  // namespace parlen
