// The graphical boot menu: a list of the boot-now entries, two buttons and the clock.
#pragma once

#include <string_view>

#include "graphics/geometry.h"

namespace parlen {

class Button;

// Gives a button of a POST popup its place, its label (cut to fit) and the popups' flat look.
void PlacePopupButton(Button& button, Rect area, std::u16string_view text);

// Leaves a choice in Flow().boot_menu_choice, or asks for setup; neither means the default boot.
void ShowGraphicalBootMenu();

}  // namespace parlen
