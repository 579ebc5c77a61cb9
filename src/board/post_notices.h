// What the board tells the user on the text POST console before it boots: its banner, the CMOS
// notices with their key prompt, the case-open flag of the hardware monitor, that the firmware
// chip is damaged, and the countdown after repeated boot failures, during which F2 or DEL asks
// for setup.
#pragma once

namespace parlen {

// At the end of the logo, once per load of the driver. Always false.
bool ShowPostBanner();
// At the start of the boot flow.
void ShowCmosMessages();
// Once in a boot whose earlier phase found chip A damaged and nothing to recover it with.
void ShowDamagedFirmwareNotice();
void ShowBootFailureCountdown();
void EnterSetupOnBootFailureRequest();
// At the first entry to setup.
void ClearCmosRegisterAtSetupEntry();

// Whether an ATA disk of exactly 32 MiB is attached: the board's factory disk, whose test runs
// must not stop at a notice.
bool HasAtaDiskOf32MiB();

}  // namespace parlen
