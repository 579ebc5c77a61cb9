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

// A tab: the top-level pages of that form, of any form set with that GUID, or only of the one that
// has the handle.
struct TabOrderRow {
  EFI_GUID form_set;
  uint16_t form_id;
  EFI_HII_HANDLE handle;  // Null for any.
};

// Detaches the top-level pages from the root form, hides that, and chooses the tabs for the current
// boot flow unless they have been chosen.
void ApplyPageVisibilityRows();

// The pages that get a tab, in the tabs' order. Empty until the tabs are chosen: every top-level
// page then gets one.
std::span<const TabOrderRow> TabOrderTable();
// A later setup-start handler may choose other tabs, such as one form set's by its handle.
void SetTabOrderTable(std::span<const TabOrderRow> rows);

}  // namespace parlen
