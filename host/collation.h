// The Unicode collation protocol, for English.
#pragma once

#include <string>

#include "uefi/firmware_services.h"

namespace parlen::host {

std::u16string InCapitals(std::u16string text);

EFI_UNICODE_COLLATION2_PROTOCOL MakeCollation();

}  // namespace parlen::host
