// Services of other drivers to which a boot flow hands over.
#pragma once

#include "uefi/types.h"

namespace parlen {

// A picture to show, and what to run while it shows. `ImageSize` is the length of the buffer
// at `Image`, which is all that may be read of it.
struct BootFlowImageProtocol {
  static constexpr EFI_GUID kGuid = Guid("8FE545E5-A9DC-4D52-BFCD-8F13E717015F");

  EFI_STATUS(EFIAPI* Run)(BootFlowImageProtocol* This);
  EFI_STATUS(EFIAPI* GetImage)(BootFlowImageProtocol* This, size_t* X, size_t* Y,
                               const uint8_t** Image, size_t* ImageSize);
};

// Does the booting when only the first option is to be tried.
struct FirstOptionBootProtocol {
  static constexpr EFI_GUID kGuid = Guid("30CB7768-ECDE-445A-BAAC-665445095522");

  EFI_STATUS(EFIAPI* Boot)(FirstOptionBootProtocol* This);
};

// Milestones, announced by installing a null interface for a moment.
inline constexpr EFI_GUID kPostTimeoutStartEventGuid = Guid("1CBFC9B6-7F1E-4E9E-801F-FBCE4D92A76D");
inline constexpr EFI_GUID kPostTimeoutEndEventGuid = Guid("CAD40D6E-C871-4398-910D-2D74EE94711A");
inline constexpr EFI_GUID kFirstBootAttemptReturnedEventGuid =
    Guid("C48D651C-9D0E-4CE7-AD39-EDD1AB836B30");
inline constexpr EFI_GUID kBootFlowShellFallbackEventGuid =
    Guid("06449BC5-4494-4F8C-8773-1D2464C0E7EC");
inline constexpr EFI_GUID kSetupEnterEventGuid = Guid("71202EEE-5F53-40D9-AB3D-9E0C26D96657");
inline constexpr EFI_GUID kBeforeImageStartEventGuid = Guid("3677770F-EFB2-43B2-B8AE-B302E9604882");
inline constexpr EFI_GUID kAfterBootReturnEventGuid = Guid("8C12A959-70BC-4362-B437-B80514A1916E");

}  // namespace parlen
