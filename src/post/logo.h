// The built-in quiet-boot logo.
#pragma once

#include <optional>

#include "platform/display.h"
#include "uefi/types.h"

namespace parlen {

void DrawPostLogo();

// Draws the images of every OEM badging provider. Nothing when there is no provider, else whether
// all images could be drawn.
std::optional<bool> DrawOemBadges(bool screen_is_empty);

// The resolution in which the logo was drawn, which an operating system should find again.
std::optional<Resolution> LogoTimeResolution();
void RememberLogoTimeResolution();

}  // namespace parlen
