// The disk power saver: finds the disks that hang behind the board's switched power rail, and
// records them for the operating system's side of the feature, which powers them down when idle.
// Another driver's setup item asks for the detection through IdlevaultProtocol.
#pragma once

#include "uefi/types.h"

namespace parlen {

// Lists the disks on every connector, flips the power switch, waits, lists them again and flips
// the switch back. The connectors whose disk came or went go into IdlevaultData, the disk data
// block and the HLFT table. EFI_UNSUPPORTED when the chipset's settings forbid the probe.
EFI_STATUS DetectIdlevaultDisks(bool show_message);

// Asks for the password that the named variable stores, encoded by the board's password hook.
// EFI_UNSUPPORTED when none is stored, EFI_SECURITY_VIOLATION when none or a wrong one is typed.
EFI_STATUS CheckIdlevaultPassword(const char16_t* variable_name);

// At each setup start: the protocol, once, and its ready marker, each time.
void InstallIdlevaultProtocol();
// At the start of the boot flow: the detection that another driver asked for, once.
void RunIdlevaultDetectionAtBoot();

}  // namespace parlen
