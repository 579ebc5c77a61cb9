// F12: the screen as a BMP file on a USB disk.
#pragma once

namespace parlen {

// Saves what the screen shows, pointer included, and tells the outcome in a box.
void HandleScreenCaptureKey();

}  // namespace parlen
