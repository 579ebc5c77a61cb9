// One drawing of the screen, from the first Draw to the composition.
#pragma once

#include <cstdint>

#include "ui/object_base.h"

namespace parlen {

// While one lives, controls evaluate their conditions once, and timers keep off the screen.
class DrawPass {
 public:
  DrawPass();
  DrawPass(const DrawPass&) = delete;
  DrawPass& operator=(const DrawPass&) = delete;
  ~DrawPass();

  // Differs from pass to pass; 0 outside of any.
  static uint32_t Current();

 private:
  uint32_t outer_;
};

// Draws the object in a pass of its own and composes the screen. The result is that of Draw.
EFI_STATUS DrawAndCompose(ObjectBase& object);

}  // namespace parlen
