// Further images that a board maker wants on the logo screen.
#pragma once

#include "uefi/types.h"

namespace parlen {

struct EFI_OEM_BADGING_PROTOCOL {
  static constexpr EFI_GUID kGuid = Guid("170E13C0-BF1B-4218-871D-2ABDC6F887BC");

  // Advances `Instance`, and fails after the last image. The caller frees the image.
  EFI_STATUS(EFIAPI* GetImage)(EFI_OEM_BADGING_PROTOCOL* This, uint32_t* Instance, uint32_t* Format,
                               uint8_t** ImageData, size_t* ImageSize, uint32_t* Attribute,
                               size_t* CoordinateX, size_t* CoordinateY);
};

}  // namespace parlen
