// The way from the setup screen and the boot menu up to what the board adds to them.
#pragma once

#include "browser/control_state.h"
#include "platform/module_state.h"

namespace parlen {

struct ActionRecord;
struct ControlInfo;

// Set by the driver entry. Until then the board adds nothing.
struct BoardUiHost {
  void (*capture_screen)() = [] {};
  void (*toggle_favorite)() = [] {};
  ControlState (*filter_control_state)(ControlState, const ControlInfo&) =
      [](ControlState state, const ControlInfo&) { return state; };
  // The buttons above the main frame. True when they took the pointer event.
  void (*draw_buttons)() = [] {};
  bool (*handle_buttons)(ActionRecord&) = [](ActionRecord&) { return false; };
};

inline BoardUiHost& BoardUi() { return State<BoardUiHost>(); }

}  // namespace parlen
