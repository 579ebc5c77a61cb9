// Which pages of the main form set are top-level pages, and which of those get a tab.
#pragma once

#include <cstdint>
#include <span>

#include "uefi/types.h"

namespace parlen {

struct PageKey {
  EFI_GUID form_set;
  uint16_t form_id;
};

// Detaches the top-level pages from the root form, hides that, and chooses the tabs for the current
// boot flow.
void ApplyPageVisibilityRows();

// The pages that get a tab, in the tabs' order. Empty until the above has run: every top-level page
// then gets one.
std::span<const PageKey> BootFlowPageList();

}  // namespace parlen
