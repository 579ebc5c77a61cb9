#include "ui/draw_pass.h"

#include "graphics/screen.h"
#include "platform/module_state.h"

namespace parlen {
namespace {

struct DrawPasses {
  uint32_t started = 0;
  uint32_t current = 0;
};

}  // namespace

DrawPass::DrawPass() : outer_(Current()) {
  auto& passes = State<DrawPasses>();
  passes.current = ++passes.started;
}

DrawPass::~DrawPass() { State<DrawPasses>().current = outer_; }

uint32_t DrawPass::Current() { return State<DrawPasses>().current; }

EFI_STATUS DrawAndCompose(ObjectBase& object) {
  const DispatchScope keep_alive;
  const DrawPass pass;
  const EFI_STATUS status = object.Draw();
  ComposeScreen();
  return status;
}

}  // namespace parlen
