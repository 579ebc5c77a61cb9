// What a form driver needs: the browser's working copy of a variable, and config access for a
// form that is stored in a plain NVRAM variable.
#pragma once

#include <string_view>

#include "platform/bytes.h"
#include "platform/result.h"
#include "uefi/hii.h"
#include "uefi/types.h"

namespace parlen {

// Both work only inside a form callback. EFI_NOT_FOUND when the browser has no such variable.
// The copy is as long as the browser's, so the caller need not know its size beforehand.
Result<Bytes> GetBrowserData(std::u16string_view name, const EFI_GUID& guid);
EFI_STATUS SetBrowserData(std::u16string_view name, const EFI_GUID& guid, ByteView data);

// These reach whichever variable the string names, so a driver must check the name before it
// passes a request on to them.
EFI_STATUS NvramExtractConfig(const char16_t* request, const char16_t** progress,
                              char16_t** results);
EFI_STATUS NvramRouteConfig(const char16_t* configuration, const char16_t** progress);

}  // namespace parlen
