// What the USB key items of the Security page do. Both changes are stored at once.
#pragma once

namespace parlen::virtual_board {

// Makes every USB disk that is plugged in a key.
void RegisterUsbKeys();
void ForgetUsbKeys();

}  // namespace parlen::virtual_board
