// The ACPI table that tells the operating system where the logo is, and whether it still shows.
#pragma once

#include "uefi/types.h"

namespace parlen {

// Publishes what the logo drawing has covered so far.
void PublishLogoBgrt();
// Marks the logo as no longer displayed.
EFI_STATUS ReinstallBgrt();
// Around a legacy boot: the table is taken out, and comes back as not displayed.
void RemoveBgrt();
void RestoreBgrt();

}  // namespace parlen
