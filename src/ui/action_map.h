// The built-in meaning of keys and pointer events. Screens ask through HookKeyToAction and
// HookMouseToAction.
#pragma once

#include "platform/input.h"

namespace parlen {

UiAction KeyToAction(KeyCodeData data);
// An event without a meaning of its own is passed on as its number.
UiAction MouseEventToAction(const PointerState& pointer);

}  // namespace parlen
