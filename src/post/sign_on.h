// The firmware's sign-on lines, the first messages of the POST.
#pragma once

namespace parlen {

// From the board's sign-on file, or else the driver's own version banner.
void PrintSignOn();

}  // namespace parlen
