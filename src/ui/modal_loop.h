// The one action loop of every popup, dialog and menu.
#pragma once

#include <functional>

#include "ui/object_base.h"

namespace parlen {

// Draws the window, and again after each action that it consumes, until `done` answers true.
// EFI_ABORTED when HandleAction says so, EFI_OUT_OF_RESOURCES when the window cannot be drawn.
// The graphical UI must be running: see ScopedGraphicalUi.
EFI_STATUS RunModalLoop(ObjectBase& window, const std::function<bool()>& done);

}  // namespace parlen
