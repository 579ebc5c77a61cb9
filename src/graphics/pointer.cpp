#include "graphics/pointer.h"

#include "graphics/screen.h"
#include "platform/module_state.h"
#include "uefi/services.h"

namespace parlen {
namespace {

struct MouseState {
  MouseDriverProtocol* service = nullptr;
  PointerState last = {};
};

MouseState& Mouse() { return State<MouseState>(); }

// Fills in the position and the wheel.
bool AskPosition(MouseDriverProtocol& service, PointerState& state) {
  uint32_t x = 0;
  uint32_t y = 0;
  if (Failed(service.GetPosition(&service, &x, &y, &state.wheel))) return false;
  state.x = x;
  state.y = y;
  return true;
}

}  // namespace

void InitMouse() {
  const std::optional<Size> mode = GraphicsModeSize();
  MouseDriverProtocol* service = mode ? LocateProtocol<MouseDriverProtocol>() : nullptr;
  if (service != Mouse().service && Screen().pointer_block.shown_buffer) StopMouse();
  Mouse().service = service;
  if (!service) return;
  const Size canvas = CanvasForMode(*mode);
  service->SetBounds(service, 0, 0, canvas.width - 1, canvas.height - 1);
}

MouseDriverProtocol* MouseInterface() { return Mouse().service; }

void HideMouse() {
  if (auto* service = MouseInterface()) service->Hide(service);
}

EFI_STATUS RefreshMouse() {
  auto* service = MouseInterface();
  if (!service) return EFI_SUCCESS;
  service->SetScreenKept(service, false);
  return service->Refresh(service);
}

void StopMouse() {
  HideMouse();
  if (auto* service = MouseInterface()) service->Stop(service);
  Screen().pointer_block = {};
}

EFI_STATUS BindMousePointerBlock() {
  auto* service = MouseInterface();
  ScreenContext& screen = Screen();
  if (!service || !screen.live()) return EFI_UNSUPPORTED;
  PointerBlock& block = screen.pointer_block;
  block.shown_buffer = screen.shown.surface().pixels();
  block.viewport_x = &screen.viewport_x;
  block.viewport_y = &screen.viewport_y;
  const EFI_STATUS status = service->BindPointerBlock(service, &block);
  if (Failed(status)) block = {};
  return status;
}

void StartMouse() {
  InitMouse();
  BindMousePointerBlock();
}

std::optional<PointerState> ReadPointerState() {
  auto& [service, last] = Mouse();
  if (!service) return std::nullopt;
  PointerEvent event = PointerEvent::kNone;
  service->GetButtonEvent(service, &event);
  PointerState state{.x = last.x, .y = last.y};
  state.button_event = static_cast<decltype(state.button_event)>(event);
  state.moved = AskPosition(*service, state) && (state.x != last.x || state.y != last.y);
  last = state;
  return state;
}

const PointerState& LastPointerState() { return Mouse().last; }

std::optional<Point> PointerPosition() {
  PointerState state;
  if (!MouseInterface() || !AskPosition(*MouseInterface(), state)) return std::nullopt;
  return Point{state.x, state.y};
}

void SetPointerPosition(Point position) {
  if (auto* service = MouseInterface()) service->SetPosition(service, position.x, position.y);
}

}  // namespace parlen
