#include "virtual_board/pointer.h"

#include <algorithm>
#include <utility>

#include "platform/events.h"
#include "platform/module_state.h"
#include "uefi/console.h"
#include "uefi/services.h"
#include "virtual_board/pointer_events.h"
#include "virtual_board/pointer_sprite.h"
#include "virtual_board/tablet.h"

namespace parlen::virtual_board {
namespace {

constexpr uint64_t kRedrawPeriod = Milliseconds(25);

struct PointerService {
  PointerEvents events;
  PointerSprite sprite;
  Position screen_size;
  Position last;  // The bottom right pixel of the bounds.
  TabletReport report{};
  int32_t wheel = 0;
  // Until the tablet is first used, a keyboard user sees no pointer.
  bool used = false;
  bool hidden = true;
  Event redraw_timer;
  Event double_click_timer;
  uint64_t double_click_time = 0;
  bool double_click_possible = false;
};

PointerService& Service() { return State<PointerService>(); }

Position WithinBounds(Position position) {
  return {std::min(position.x, Service().last.x), std::min(position.y, Service().last.y)};
}

// Outside a canvas that a larger screen shows in its middle, the pointer stays at its edge.
uint32_t OnCanvas(int64_t position, uint32_t last) {
  return static_cast<uint32_t>(std::clamp<int64_t>(position, 0, last));
}

void OnReport(const TabletReport& report) {
  const RaisedPriority priority(TPL_NOTIFY);
  PointerService& service = Service();
  // The driver may have put the pointer elsewhere; it stays there until the tablet moves.
  Position position = service.events.latest();
  if (report.x != service.report.x || report.y != service.report.y) {
    const PointerSprite::Offset view = service.sprite.viewport();
    position = {OnCanvas(view.x + int64_t{report.x} * service.screen_size.x / TabletReport::kRange,
                         service.last.x),
                OnCanvas(view.y + int64_t{report.y} * service.screen_size.y / TabletReport::kRange,
                         service.last.y)};
    service.used = true;
    service.hidden = false;
  }
  service.report = report;
  service.wheel -= report.wheel;
  if (service.events.Add(position, report.buttons & TabletReport::kLeftButton,
                         report.buttons & TabletReport::kRightButton,
                         service.double_click_possible)) {
    service.double_click_possible = true;
    service.double_click_timer.SetTimer(TimerRelative, service.double_click_time);
  }
}

void FollowTablet() {
  PointerService& service = Service();
  if (!service.hidden && !service.sprite.IsShownAt(service.events.latest())) {
    service.sprite.ShowAt(service.events.latest());
  }
}

// Reports arrive by themselves.
EFI_STATUS EFIAPI Poll(MouseDriverProtocol*) { return EFI_SUCCESS; }

EFI_STATUS EFIAPI SetBounds(MouseDriverProtocol*, uint32_t left, uint32_t top, uint32_t right,
                            uint32_t bottom) {
  const auto* display = LocateProtocol<EFI_GRAPHICS_OUTPUT_PROTOCOL>();
  if (!display || left != 0 || top != 0) return EFI_UNSUPPORTED;
  const RaisedPriority priority(TPL_NOTIFY);
  PointerService& service = Service();
  service.screen_size = {display->Mode->Info->HorizontalResolution,
                         display->Mode->Info->VerticalResolution};
  service.last = {right, bottom};
  service.sprite.SetCanvasSize({right + 1, bottom + 1});
  service.events.MoveTo(WithinBounds(service.events.latest()));
  // What was clicked before this screen existed was not meant for it.
  service.events.Forget();
  service.wheel = 0;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Hide(MouseDriverProtocol*) {
  const RaisedPriority priority(TPL_NOTIFY);
  Service().hidden = true;
  Service().sprite.Hide();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Refresh(MouseDriverProtocol*) {
  const RaisedPriority priority(TPL_NOTIFY);
  PointerService& service = Service();
  service.hidden = !service.used;
  if (service.used) service.sprite.ShowAt(service.events.latest());
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetPosition(MouseDriverProtocol*, uint32_t* x, uint32_t* y, int32_t* wheel) {
  const RaisedPriority priority(TPL_NOTIFY);
  *x = Service().events.reported().x;
  *y = Service().events.reported().y;
  *wheel = std::exchange(Service().wheel, 0);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SetPosition(MouseDriverProtocol*, uint32_t x, uint32_t y) {
  const RaisedPriority priority(TPL_NOTIFY);
  Service().events.MoveTo(WithinBounds({x, y}));
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetButtonEvent(MouseDriverProtocol*, PointerEvent* event) {
  const RaisedPriority priority(TPL_NOTIFY);
  *event = Service().events.Take();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Stop(MouseDriverProtocol*) {
  const RaisedPriority priority(TPL_NOTIFY);
  Service().sprite.Bind(nullptr);
  return Service().redraw_timer.SetTimer(TimerCancel, 0);
}

// The sprite keeps no copy of the screen that could go stale.
EFI_STATUS EFIAPI SetScreenKept(MouseDriverProtocol*, bool) { return EFI_SUCCESS; }

EFI_STATUS EFIAPI BindPointerBlock(MouseDriverProtocol*, PointerBlock* block) {
  if (!block) return EFI_INVALID_PARAMETER;
  const RaisedPriority priority(TPL_NOTIFY);
  PointerService& service = Service();
  service.sprite.Hide();
  service.sprite.Bind(block);
  service.hidden = !service.used;
  block->blink_timer = service.redraw_timer.get();
  block->blink_stopped = false;
  return service.redraw_timer.SetTimer(TimerPeriodic, kRedrawPeriod);
}

constexpr MouseDriverProtocol kPointer{.Reserved0 = nullptr,
                                       .Poll = Poll,
                                       .SetBounds = SetBounds,
                                       .Reserved3 = nullptr,
                                       .Hide = Hide,
                                       .Refresh = Refresh,
                                       .GetPosition = GetPosition,
                                       .SetPosition = SetPosition,
                                       .Reserved8 = nullptr,
                                       .GetButtonEvent = GetButtonEvent,
                                       .Reserved10 = {},
                                       .Stop = Stop,
                                       .Reserved13 = {},
                                       .SetScreenKept = SetScreenKept,
                                       .Reserved17 = {},
                                       .BindPointerBlock = BindPointerBlock};

}  // namespace

void InstallPointerService(uint8_t double_click_time) {
  constexpr uint32_t kTimer = EVT_TIMER | EVT_NOTIFY_SIGNAL;
  auto redraw = Event::Create(kTimer, TPL_NOTIFY, FollowTablet);
  auto double_click =
      Event::Create(kTimer, TPL_NOTIFY, [] { Service().double_click_possible = false; });
  if (!redraw || !double_click) return;
  PointerService& service = Service();
  service.redraw_timer = std::move(*redraw);
  service.double_click_timer = std::move(*double_click);
  service.double_click_time = double_click_time * Milliseconds(100);
  EFI_HANDLE handle = nullptr;
  if (ListenToTablets(OnReport)) InstallProtocol(handle, &kPointer);
}

}  // namespace parlen::virtual_board
