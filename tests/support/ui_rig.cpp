/*
 * Prepares a core for running user interface code: chipset, key codes, input hooks, strings and
 * screen. A test then queues steps and key presses on the core's event clock, and looks at the
 * display through bounds or screenshots. The free functions build action records by hand, for
 * tests that pass input on without the keyboard or mouse.
 */
#include "tests/support/ui_rig.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/console/text_screen.h"
#include "platform/display.h"
#include "platform/hii_strings.h"
#include "platform/hooks.h"
#include "uefi/services.h"
#include "ui/action_map.h"
#include "virtual_board/chipset.h"
#include "virtual_board/key_codes.h"

namespace parlen {
namespace {

constexpr HookTable kInputHooks = {.key_to_action = {.built_in = KeyToAction},
                                   .mouse_to_action = {.built_in = MouseEventToAction}};
constexpr host::Duration kStepPause = std::chrono::milliseconds(300);

}  // namespace

UiRig::UiRig(const host::CoreOptions& options) : Core(options) {
  virtual_board::InstallChipset();
  virtual_board::InstallKeyCodeService(false);
  InstallHookTable(kInputHooks);
  // Hii() is used in the next lines, so its protocols must be located first.
  LocateHiiProtocols();
  EFI_HII_HANDLE strings = nullptr;
  // The strings are the package list found on the image's own handle. The new handle then becomes
  // the one for own strings.
  Hii().database->NewPackageList(Hii().database,
                                 HandleProtocol<EFI_HII_PACKAGE_LIST_PROTOCOL>(image_handle()),
                                 nullptr, &strings);
  SetOwnHiiHandle(strings);
  AllocScreenBuffers();
  LocateGop();
}

void UiRig::Then(std::function<void()> step) {
  // A step comes 300 ms after the later of the last queued step and the present. Three calls at
  // time 0 run at 300, 600 and 900 ms; one more made at 2000 runs at 2300.
  last_step_ = std::max(last_step_, events().now()) + kStepPause;
  events().After(last_step_ - events().now(), std::move(step));
}

void UiRig::ThenPress(const std::vector<host::Key>& keys) {
  for (const host::Key key : keys) Then([this, key] { keyboard().Press(key); });
}

Rect UiRig::BoundsOf(uint32_t color) {
  const int width = display().resolution().width;
  const std::vector<uint32_t> pixels = display().Pixels();
  Point low{INT32_MAX, INT32_MAX};
  Point high{-1, -1};
  for (int i = 0; i < std::ssize(pixels); ++i) {
    if (pixels[i] != color) continue;
    low = {std::min(low.x, i % width), std::min(low.y, i / width)};
    // Pixels come row by row, so the latest match is also the lowest and y needs no maximum.
    high = {std::max(high.x, i % width), i / width};
  }
  // Both corners are inside the area, hence the + 1: columns 10 to 14 are 5 wide. A negative
  // high.x means that no pixel had the colour.
  return high.x < 0 ? Rect{} : Rect{low.x, low.y, high.x - low.x + 1, high.y - low.y + 1};
}

void UiRig::Screenshot(const std::string& name) {
  if (const char* folder = std::getenv("PARLEN_SCREENSHOTS")) {
    display().SavePng(std::string(folder) + "/" + name + ".png");
  }
}

ActionRecord KeyAction(host::Key key) {
  ActionRecord action{.kind = ActionKind::kKey};
  action.key.key = {key.scan_code, key.character};
  // Without the valid bit, UEFI code is to ignore the shift state.
  action.key.state.KeyShiftState = EFI_SHIFT_STATE_VALID | key.shift_state;
  return action;
}

ActionRecord TickAction() { return {.kind = ActionKind::kTick, .ticks = 1}; }

ActionRecord PointerAction(Point at, PointerEvent event, int wheel) {
  // An event counts as a movement only when it has neither a button event nor a wheel step.
  return {.kind = ActionKind::kPointer,
          .pointer = {.moved = event == PointerEvent::kNone && wheel == 0,
                      .x = at.x,
                      .y = at.y,
                      .button_event = static_cast<uint32_t>(event),
                      .wheel = wheel}};
}

}  // namespace parlen
