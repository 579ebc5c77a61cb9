// What the board's earlier boot phase does for a flash that a power cut ended. Every programming
// of chip A is noted until it has ended well; on the next power-on, when chip A then fails its
// signature and chip B holds a good image, the machine starts as a recovery boot: its HOB list
// asks for recovery and hands over chip B's image, which the setup driver programs into chip A.
// Without a good image in chip B, a variable tells the setup driver that chip A is damaged.
#pragma once

namespace parlen::virtual_board {

// Around a programming of the selected chip; only chip A is noted.
void NoteFlashProgramming();
void NoteFlashProgrammed();

// Before the boot flow: presents the recovery boot when it is needed.
void PrepareRecoveryBoot();

}  // namespace parlen::virtual_board
