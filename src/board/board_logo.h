// The board's logo screen: language variants, the corner logo, and the graphics-card warning.
#pragma once

namespace parlen {

void DrawPostLogoLocalised();
// Takes the corner logo off the screen, so that only the logo is left for the operating system.
void RestoreLogoArea();
// Halts with a warning picture when more graphics cards are fitted than the board supports.
bool ShowMultiGpuWarning();
// Tells other drivers that keys can be read, now or as soon as they can.
void SignalConsoleInReady();

}  // namespace parlen
