// The star that pins the focused question, and the tab that leads to the favourites page.
#pragma once

#include "ui/action.h"

namespace parlen {

void DrawFavoriteButtons();
// True when one of them took the pointer event.
bool HandleFavoriteButtons(ActionRecord& action);

}  // namespace parlen
