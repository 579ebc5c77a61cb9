// The board's operations around its flash part: finding the part, choosing one of the two chips,
// the GPIO sequence before a flash request's reset, the gate that silences the power button, SMI
// sources and the keyboard while the part is programmed, and the running firmware's version.
#pragma once

#include <cstdint>

namespace parlen {

// Identifies the part (the first identify function that knows it wins) unless one is known.
// Without one SpiFlashDevice() stays null, which the callers take as no flash part.
void DetectFlashPart();

void SelectFlashChipA();
void SelectFlashChipB();
void SetSioGpioBeforeFlashReset();

// Programming the part must not be cut short by the power button, an SMI or a key.
void DisableInputForFlash();
void EnableInputAfterFlash();
// The keyboard alone, for a message between two programming attempts.
void EnableKeyboard();
void DisableKeyboard();

// Major << 16 | minor << 8, plus the suffix as a signed byte; 0 when the identity is unknown.
uint32_t GetBiosVersionNumber();

}  // namespace parlen
