// The key-code service, made from the console's extended text input.
#pragma once

namespace parlen::virtual_board {

// To be called once the consoles are connected.
void InstallKeyCodeService(bool num_lock);

}  // namespace parlen::virtual_board
