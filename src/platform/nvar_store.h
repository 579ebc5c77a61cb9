// Reader of the "NVAR" variable-store images in which the platform keeps its default values.
#pragma once

#include <optional>
#include <string_view>

#include "platform/bytes.h"
#include "uefi/types.h"

namespace parlen {

// Of the variables "StdDefaults" and "MfgDefaults", which hold such images.
inline constexpr EFI_GUID kDefaultsVariableGuid = Guid("4599D26F-1A11-49B8-B91F-858745CFF824");

// The data of the variable's newest sound copy, as a part of `store`.
std::optional<ByteView> GetNvarVariable(ByteView store, std::u16string_view name,
                                        const EFI_GUID& guid);

}  // namespace parlen
