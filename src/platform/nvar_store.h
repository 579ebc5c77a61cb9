// Reader of the "NVAR" variable-store images in which the platform keeps its default values.
#pragma once

#include <optional>
#include <string_view>

#include "platform/bytes.h"
#include "uefi/types.h"

namespace parlen {

// The data of the variable's newest sound copy, as a part of `store`.
std::optional<ByteView> GetNvarVariable(ByteView store, std::u16string_view name,
                                        const EFI_GUID& guid);

}  // namespace parlen
