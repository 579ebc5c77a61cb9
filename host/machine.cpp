#include "host/machine.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "driver/entry.h"
#include "host/fiber.h"
#include "host/usb_tablet.h"
#include "uefi/services.h"
#include "virtual_board/virtual_board.h"

namespace parlen::host {
namespace {

using namespace std::chrono_literals;

// How often a condition is looked at.
constexpr Duration kSlice = 20ms;
// Longer than the polls with which the driver drops keys that were typed ahead.
constexpr Duration kKeyTime = 10ms;
// Longer than the driver takes to look at the pointer again.
constexpr Duration kPointerTime = 60ms;
// Two clicks this far apart in time or place are never a double click.
constexpr Duration kClickPause = 1s;
constexpr int kClickDistance = 8;
// Firmware that does not come to read its input in this time is not going to.
constexpr Duration kPatience = 10s;

// Unwinds the firmware's stack, so that what it owns is released and real leaks stand out.
struct SwitchedOff {};

}  // namespace

Machine::Machine(CoreOptions options) : options_(std::move(options)) {}

Machine::~Machine() { Discard(); }

void Machine::PowerOn() {
  CoreOptions options = options_;
  options.driver_entry = [this](EFI_HANDLE image) {
    return _ModuleEntryPoint(image, core_->system_table());
  };
  Start(options, [this] {
    VirtualBoardEntry(core_->board_image_handle(), core_->system_table());
    if (auto* boot_manager = LocateProtocol<EFI_BDS_ARCH_PROTOCOL>()) {
      boot_manager->Entry(boot_manager);
    }
  });
}

void Machine::PowerOn(std::function<void()> main) { Start(options_, std::move(main)); }

void Machine::Start(const CoreOptions& options, std::function<void()> main) {
  Discard();
  core_ = std::make_unique<Core>(options, &persistent_);
  tablet_ = std::make_unique<UsbTablet>();
  core_->events().SetLimitHandler([this](Pause why) { OnTimeUp(why); });
  fiber_ = std::make_unique<Fiber>([this, main = std::move(main)] { RunFirmware(main); });
  Settle(kKeyTime);
}

void Machine::RunFirmware(const std::function<void()>& main) {
  try {
    for (const auto& driver : drivers_) driver(*core_);
    main();
  } catch (const SystemReset& reset) {
    if (!variables().power_cut()) reset_request_ = reset.type;
  } catch (const SwitchedOff&) {
    return;  // It was thrown only to unwind the firmware's stack.
  }
}

void Machine::PowerOff() {
  if (!fiber_ || fiber_->finished()) return;
  switching_off_ = true;
  fiber_->Resume();
  switching_off_ = false;
}

void Machine::Discard() {
  PowerOff();
  fiber_.reset();
  core_.reset();
  tablet_.reset();
  job_ = nullptr;
  reset_request_.reset();
  last_click_.reset();
}

bool Machine::running() const { return fiber_ && !fiber_->finished(); }

void Machine::OnTimeUp(Pause why) {
  // A test that calls into the firmware itself cannot wait there; that is what Run is for.
  if (!fiber_->active()) throw Hang();
  pause_ = why;
  fiber_->Yield();
  if (switching_off_) throw SwitchedOff();
  if (job_ && core_->events().priority() == TPL_APPLICATION) std::exchange(job_, nullptr)();
}

void Machine::RunFor(Duration time) {
  if (!running()) return;
  Events& events = core_->events();
  events.SetLimit(events.now() + time);
  fiber_->Resume();
  if (variables().power_cut()) PowerOff();
}

bool Machine::RunUntil(const std::function<bool()>& condition, Duration limit) {
  for (; !condition(); limit -= kSlice) {
    if (!running() || limit <= Duration::zero()) return false;
    RunFor(std::min(kSlice, limit));
  }
  return true;
}

bool Machine::RunUntilStopped(Duration limit) {
  return RunUntil([this] { return !running(); }, limit);
}

void Machine::Settle(Duration at_least) {
  RunFor(at_least);
  RunUntil([this] { return pause_ == Pause::kWaitingForInput; }, kPatience);
}

void Machine::Run(std::function<void()> job) {
  job_ = std::move(job);
  if (!RunUntil([this] { return !job_; }, kPatience)) {
    job_ = nullptr;
    Fault("the firmware has stopped, or never comes down to application priority");
  }
  Settle(kKeyTime);
}

void Machine::Press(Key key, int times) {
  for (; times > 0 && running(); --times) {
    Keyboard& keyboard = core_->keyboard();
    keyboard.Press(key);
    RunUntil([&] { return keyboard.unread() == 0; }, kPatience);
    Settle(kKeyTime);
  }
}

void Machine::Press(std::initializer_list<Key> keys) {
  for (const Key key : keys) Press(key);
}

void Machine::Type(std::u16string_view text) {
  for (const char16_t character : text) Press(character);
}

void Machine::MoveMouse(int x, int y) {
  tablet_->PointAt(x, y, display().resolution());
  Settle(kPointerTime);
}

void Machine::PressButton(Button button) {
  tablet_->SetButtons(static_cast<uint8_t>(button), true);
  Settle(kPointerTime);
}

void Machine::ReleaseButton(Button button) {
  tablet_->SetButtons(static_cast<uint8_t>(button), false);
  Settle(kPointerTime);
}

void Machine::Scroll(int steps) {
  tablet_->Roll(steps);
  Settle(kPointerTime);
}

void Machine::PressAt(int x, int y, Button button) {
  MoveMouse(x, y);
  const Events& events = core_->events();
  if (last_click_ && std::abs(x - last_click_->x) < kClickDistance &&
      std::abs(y - last_click_->y) < kClickDistance) {
    RunFor(std::max(last_click_->time + kClickPause - events.now(), Duration::zero()));
  }
  last_click_ = {x, y, events.now()};
  PressButton(button);
}

void Machine::Click(int x, int y, Button button) {
  PressAt(x, y, button);
  ReleaseButton(button);
}

void Machine::DoubleClick(int x, int y) {
  Click(x, y);
  PressButton();
  ReleaseButton();
}

void Machine::Drag(int from_x, int from_y, int to_x, int to_y) {
  PressAt(from_x, from_y, Button::kLeft);
  // A hand starts slowly, so the first move is still on the thing that was grabbed.
  MoveMouse(from_x + std::clamp(to_x - from_x, -1, 1), from_y + std::clamp(to_y - from_y, -1, 1));
  MoveMouse(to_x, to_y);
  ReleaseButton();
}

}  // namespace parlen::host
