// The standard and the manufacturing defaults of every setup variable.
#pragma once

#include <cstddef>

#include "platform/bytes.h"
#include "platform/hooks.h"
#include "platform/variable_index.h"
#include "uefi/hii.h"

namespace parlen {

// Of the variables DefaultBootOrder, DefaultDriverOrder and DefaultLegacyDevOrder, which the
// platform may provide.
inline constexpr EFI_GUID kDefaultBootOrderVariableGuid =
    Guid("7C31E5B9-0A64-4D82-B1F7-93D4286AC05E");
inline constexpr EFI_GUID kDefaultDriverOrderVariableGuid =
    Guid("E4A90D26-5B7F-43C1-8E52-1D6B7F03A9C8");
inline constexpr EFI_GUID kDefaultLegacyDevOrderVariableGuid =
    Guid("28F6C7D1-934E-4A0B-A7D9-C5120E8B64F3");

// Each set is the stored values, overlaid with the questions' defaults and then with the
// platform's default store. The standard set also gets the default boot, driver and legacy orders.
void BuildDefaultCaches();
void FreeDefaultCaches();

// Empty when the set has no value for the variable. Valid until the defaults change.
ByteView GetDefaultVariable(DefaultSet set, VariableIndex index);
void SetDefaultRegion(DefaultSet set, VariableIndex index, size_t offset, ByteView data);

// After a form set came, changed or went: gives its questions their defaults and its new variables
// their values, and tells the screen.
void RefreshFormSetPages(EFI_HII_HANDLE form_set, size_t old_variable_count);

}  // namespace parlen
