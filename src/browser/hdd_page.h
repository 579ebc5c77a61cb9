// Shows the forms the state of one drive, through IDESecDev.
#pragma once

#include "boot/hdd_security.h"
#include "browser/variable_cache.h"

namespace parlen {

// Makes the drive the current one, and gives its state to the variable and to the working copy.
inline void SelectHddForForms(size_t index) {
  PublishHddStatus(GetHddSecurityStatus(index).value_or(HddStatus{}));
  RefreshCacheEntry(variable_index::kHddSecurity);
}

}  // namespace parlen
