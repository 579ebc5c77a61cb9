// The lasting layers of the setup screen: its background, what lies under the main and help frames,
// and the frosted backdrop of popups.
#pragma once

#include "graphics/layer.h"

namespace parlen {

// Has the next composition paint the background and send the whole canvas to the screen.
EFI_STATUS CreateBackgroundLayers();

// These erase a frame before its controls are drawn. The first also shows the footer; the second
// the help panel and its title.
EFI_STATUS DrawMainFrameBackground();
EFI_STATUS DrawHelpFrameBackground();
// Has the next composition paint the background over the area.
void EraseToBackground(Rect area);

// Counts one more open popup. For the first it saves the screen, blurs all of it but the help
// texts, and returns true: that popup calls RestoreBlurredScreen when it closes.
bool BlurScreenForPopup();
void RestoreBlurredScreen();
// While popups are open: the blurred screen behind them, without the help texts that are drawn
// sharp over it. Null otherwise.
const Image* FrostedBackdrop();
// Counts one more open popup that covers the screen with a picture of its own, and blurs nothing.
void CountOpaquePopup();
// Undoes either count.
void EndPopupBlur();
int PopupNestingCount();

}  // namespace parlen
