// This board's hook handlers, which the entry hands to InstallHookTable.
#pragma once

#include "platform/hooks.h"

namespace parlen {

extern const HookTable kHookTable;

}  // namespace parlen
