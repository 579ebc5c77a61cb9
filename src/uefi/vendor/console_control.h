// The service that switches the console between text and graphics.
#pragma once

#include "uefi/types.h"

namespace parlen {

enum class ConsoleMode : uint32_t { kText, kGraphics };

struct ConsoleControlProtocol {
  static constexpr EFI_GUID kGuid = Guid("F42F7782-012E-4C12-9956-49F94304F721");

  EFI_STATUS(EFIAPI* GetMode)(ConsoleControlProtocol* This, ConsoleMode* Mode, bool* GraphicsExists,
                              bool* StdInLocked);
  EFI_STATUS(EFIAPI* SetMode)(ConsoleControlProtocol* This, ConsoleMode Mode);
  EFI_STATUS(EFIAPI* LockStdIn)(ConsoleControlProtocol* This, const char16_t* Password);
};

}  // namespace parlen
