// Copies of what the display shows, whoever drew it, to put back after drawing over it.
#pragma once

#include "graphics/surface.h"

namespace parlen {

// Empty without a graphics output or without memory. The area must lie on the screen.
Image ReadScreenArea(Rect area);

class SavedScreen {
 public:
  // Without the pointer. Holds nothing when there is no graphics output or memory is short.
  static SavedScreen Capture();

  bool empty() const { return pixels_.empty(); }
  // Goes back to the copy's resolution first, if that has changed.
  void Restore() const;

 private:
  Image pixels_;
};

}  // namespace parlen
