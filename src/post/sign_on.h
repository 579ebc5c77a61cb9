// The firmware's sign-on lines, the first messages of the POST.
#pragma once

namespace parlen {

// From the board's sign-on file, or else the driver's own version banner.
void PrintSignOn();

// Fills the version and the year into the two banner strings, in every language.
void UpdateBannerStrings();

}  // namespace parlen
