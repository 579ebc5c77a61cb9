// A copy of the whole screen, whoever drew it, to put back after drawing over it.
#pragma once

#include "graphics/surface.h"

namespace parlen {

class SavedScreen {
 public:
  // Without the pointer. Holds nothing when there is no graphics output or memory is short.
  static SavedScreen Capture();

  // Does nothing when the resolution has changed since.
  void Restore();

 private:
  Image pixels_;
};

}  // namespace parlen
