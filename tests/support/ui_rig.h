// Just enough of a machine to call the toolkit directly: the core, the driver's strings, the key
// maps and the board's key service. The graphical UI is the test's to start.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "graphics/geometry.h"
#include "host/core.h"
#include "ui/action.h"

namespace parlen {

class UiRig : public host::Core {
 public:
  explicit UiRig(const host::CoreOptions& options = {});

  // What the user does while a modal loop runs: each step comes a moment after the one before.
  void Then(std::function<void()> step);
  void ThenPress(const std::vector<host::Key>& keys);

  // The smallest rectangle around the pixels of the screen that have this colour.
  Rect BoundsOf(uint32_t color);
  // Saves a picture when PARLEN_SCREENSHOTS names a folder.
  void Screenshot(const std::string& name);

 private:
  host::Duration last_step_{};
};

ActionRecord KeyAction(host::Key key);
ActionRecord TickAction();
// Without an event it is a move.
ActionRecord PointerAction(Point at, PointerEvent event = PointerEvent::kNone, int wheel = 0);

}  // namespace parlen
