// The graphical boot menu: a list of the boot-now entries, two buttons and the clock.
#pragma once

namespace parlen {

// Leaves a choice in Flow().boot_menu_choice, or asks for setup; neither means the default boot.
void ShowGraphicalBootMenu();

}  // namespace parlen
