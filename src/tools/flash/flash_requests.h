// The flash requests that live in NVRAM from the boot that writes them to the boot that carries
// them out, and the runner of those boot steps.
#pragma once

#include <string_view>

#include "uefi/types.h"

namespace parlen {

inline constexpr EFI_GUID kFlashRequestVariableGuid = Guid("BBD1FC96-035D-41E6-A79C-7C5F9DAC5108");
inline constexpr char16_t kKelbuUtilityVariable[] = u"KelbuUtility";
inline constexpr char16_t kFlashEntireRomVariable[] = u"FlashEntireROM";
inline constexpr char16_t kMeReFlashVariable[] = u"MeReFlash";
inline constexpr char16_t kSelRomFileVariable[] = u"SelRomFile";
inline constexpr char16_t kDualChipStepVariable[] = u"DualChipStep";

inline constexpr uint8_t kMeReFlashFromFile = 1;
inline constexpr uint8_t kMeReFlashEngine = 4;

// Asks for the engine's region to be programmed from the image at `path` on the next boot.
void RequestEngineReFlash(std::u16string_view path);

// The handler of the boot-flow start: connects the flash library and runs the pending steps.
void RunFlashBootSteps();
// The library's question whether to copy the running firmware into the other chip.
EFI_STATUS PromptDualChipBackup();

}  // namespace parlen
