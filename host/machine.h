// A whole machine, as a person sees it: the core, the virtual board and the driver.
//
//   host::Machine machine;
//   machine.PowerOn();
//   machine.Press(keys::kDelete);
//
// The firmware runs on a stack of its own, and only inside the calls below, so every run is the
// same.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "host/core.h"

namespace parlen::host {

class Fiber;
class UsbTablet;

enum class Button : uint8_t { kLeft = 1, kRight = 2, kMiddle = 4 };

class Machine {
 public:
  explicit Machine(CoreOptions options = {});
  ~Machine();

  // These last from one power-on to the next.
  VariableStore& variables() { return persistent_.variables; }
  RealTimeClock& clock() { return persistent_.clock; }
  // The arguments are those of a Disk. The firmware sees it from the next power-on.
  template <typename... Arguments>
  Disk& AddDisk(Arguments&&... arguments) {
    return persistent_.disks.emplace_back(std::forward<Arguments>(arguments)...);
  }
  // Take effect at the next power-on.
  CoreOptions& options() { return options_; }
  // Runs at every power-on before the board does, as an earlier driver would.
  void AddDriver(std::function<void(Core&)> entry) { drivers_.push_back(std::move(entry)); }

  // Starts a fresh board and driver, and runs until they first wait for input. On a running machine
  // this is the reset button.
  void PowerOn();
  // The same, but `main` runs in place of the board and the driver.
  void PowerOn(std::function<void()> main);
  void PowerOff();

  // False once the firmware has asked for a reset, lost power, or returned. The screen stays as it
  // was, and the machine does not start again by itself.
  bool running() const;
  // Set when the firmware stopped by calling ResetSystem.
  std::optional<EFI_RESET_TYPE> reset_request() const { return reset_request_; }

  // Each of these returns when the firmware has dealt with the input and waits for more.
  void Press(Key key, int times = 1);
  void Press(std::initializer_list<Key> keys);
  void Type(std::u16string_view text);
  void MoveMouse(int x, int y);
  void PressButton(Button button = Button::kLeft);
  void ReleaseButton(Button button = Button::kLeft);
  void Click(int x, int y, Button button = Button::kLeft);
  void DoubleClick(int x, int y);
  void Drag(int from_x, int from_y, int to_x, int to_y);
  // Positive steps roll the wheel away from the user.
  void Scroll(int steps);

  void RunFor(Duration time);
  // False when the time ran out, or the machine stopped, with the condition still false.
  bool RunUntil(const std::function<bool()>& condition, Duration limit = std::chrono::seconds(60));
  bool RunUntilStopped(Duration limit = std::chrono::seconds(60));
  // Has the firmware call `job` at application priority, as another driver's code. Returns when the
  // job has ended or waits for input.
  void Run(std::function<void()> job);

  // The core of the latest power-on.
  Core& core() { return *core_; }
  Display& display() { return core_->display(); }
  TextScreen& text_screen() { return core_->text_screen(); }

 private:
  struct PastClick {
    int x, y;
    Duration time;
  };

  void Start(const CoreOptions& options, std::function<void()> main);
  void Discard();
  void RunFirmware(const std::function<void()>& main);
  void OnTimeUp(Pause why);
  void Settle(Duration at_least);
  void PressAt(int x, int y, Button button);

  CoreOptions options_;
  Persistent persistent_;
  std::vector<std::function<void(Core&)>> drivers_;
  std::unique_ptr<UsbTablet> tablet_;
  std::unique_ptr<Core> core_;
  std::unique_ptr<Fiber> fiber_;
  std::function<void()> job_;
  std::optional<EFI_RESET_TYPE> reset_request_;
  std::optional<PastClick> last_click_;
  Pause pause_ = Pause::kDelaying;
  bool switching_off_ = false;
};

}  // namespace parlen::host
