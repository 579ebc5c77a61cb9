// The boot menu for a board that lists no other: box characters on the text console.
#pragma once

namespace parlen {

// Leaves its answer in Flow().boot_menu_choice. Esc chooses the first entry.
void TextBootMenu();

}  // namespace parlen
