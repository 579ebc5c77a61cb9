// Takes the boot, driver and legacy orders between their working copies, where a marker stands for
// each disabled entry, and the variables that the boot flow reads.
#pragma once

#include "browser/variable_cache.h"
#include "platform/hooks.h"

namespace parlen {

// For BootOrder and DriverOrder. Also sets and clears the options' active bits.
EFI_STATUS SaveOptionOrder(VariableIndex index, const CacheHistory& order);
// Puts the groups into the order of BootOrder, so that must be saved first.
EFI_STATUS SaveLegacyDevOrder(const CacheHistory& order);

// Replaces the working copy by the default order, fitted to the options that there are now.
void LoadDefaultOrder(DefaultSet set, VariableIndex index);

// After the working copies were replaced: the legacy-order page's list gets its length back.
void RestoreLegacyGroupCount();

}  // namespace parlen
