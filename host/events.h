// Events, timers and task priorities on a virtual clock. Computing takes no time: the clock moves
// only while the firmware waits, stalls or polls, or when a test moves it.
#pragma once

#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <optional>

#include "host/binding.h"

namespace parlen::host {

// Counts the 100 ns units of UEFI timers. The literals 50ms and 2s convert to it.
using Duration = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;

// Why the firmware lets time pass.
enum class Pause { kWaitingForInput, kDelaying };

class Events : public Singleton<Events> {
 public:
  explicit Events(EFI_BOOT_SERVICES& services);

  // Time since power-on.
  Duration now() const { return now_; }
  EFI_TPL priority() const { return priority_; }
  size_t open_count() const { return events_.size(); }

  // Lets time pass; timers fire, and their notifications run if the priority allows.
  void Advance(Duration time);
  // Runs `action` when `delay` has passed, as the outside world would act: whatever the priority.
  void After(Duration delay, std::function<void()> action);
  // A device was asked for input and had none. This costs a moment, so that polling loops end.
  void Polled();

  // When the clock reaches the limit, the handler is called; the default one throws Hang.
  void SetLimit(Duration time) { limit_ = time; }
  void SetLimitHandler(std::function<void(Pause)> handler) { on_limit_ = std::move(handler); }

  // Events for the core's own devices, and for tests.
  EFI_EVENT CreateWaitEvent(std::function<bool()> is_ready);
  EFI_EVENT CreateNotifyEvent(EFI_TPL priority, std::function<void()> notify);
  bool IsOpen(EFI_EVENT event) const { return events_.contains(event); }
  void SignalGroup(const EFI_GUID& group);
  EFI_STATUS Signal(EFI_EVENT event);
  // Signals when the clock is next looked at, as a device's interrupt does. The notification then
  // runs on the firmware's stack, and not on the test's.
  void SignalSoon(EFI_EVENT event) {
    After({}, [this, event] { Signal(event); });
  }
  // When the next tick is due of a periodic timer of this period, when one runs.
  std::optional<Duration> NextTick(Duration period) const;
  EFI_TPL Raise(EFI_TPL priority);
  void Restore(EFI_TPL priority);
  void RequireNotifyOrLower(const char* service) const;

 private:
  struct Event {
    uint32_t type = 0;
    EFI_TPL priority = TPL_APPLICATION;
    std::function<void(EFI_EVENT)> notify;
    std::optional<EFI_GUID> group;
    bool signaled = false;
    std::optional<Duration> due;
    Duration period{};
  };

  EFI_STATUS Create(uint32_t type, EFI_TPL priority, EFI_EVENT_NOTIFY notify, const void* context,
                    EFI_EVENT* event);
  EFI_STATUS CreateInGroup(uint32_t type, EFI_TPL priority, EFI_EVENT_NOTIFY notify,
                           const void* context, const EFI_GUID* group, EFI_EVENT* event);
  EFI_STATUS Close(EFI_EVENT event);
  EFI_STATUS Check(EFI_EVENT event);
  EFI_STATUS Poll(EFI_EVENT event);
  EFI_STATUS SetTimer(EFI_EVENT event, EFI_TIMER_DELAY kind, uint64_t time);
  EFI_STATUS Wait(size_t count, const EFI_EVENT* events, size_t* index);
  EFI_STATUS Stall(size_t microseconds);

  EFI_EVENT Add(Event event);
  Event* Find(EFI_EVENT event);
  void MarkSignaled(EFI_EVENT handle, Event& event);
  void Queue(EFI_EVENT event);
  void Dispatch();
  void Pass(Duration time, Pause why);
  void Step(Duration until, Pause why);

  // Keyed by serial numbers, so that a closed event is never mistaken for a newer one.
  std::map<EFI_EVENT, Event> events_;
  uintptr_t last_serial_ = 0;
  std::list<EFI_EVENT> queued_;
  std::multimap<Duration, std::function<void()>> actions_;
  EFI_TPL priority_ = TPL_APPLICATION;
  Duration now_{};
  Duration limit_ = std::chrono::hours(2);
  std::function<void(Pause)> on_limit_;
};

// Holds at least the given priority while it lives.
class PriorityScope {
 public:
  explicit PriorityScope(EFI_TPL priority)
      : previous_(Events::Instance().Raise(std::max(priority, Events::Instance().priority()))) {}
  PriorityScope(const PriorityScope&) = delete;
  PriorityScope& operator=(const PriorityScope&) = delete;
  ~PriorityScope() noexcept(false) { Events::Instance().Restore(previous_); }

 private:
  EFI_TPL previous_;
};

}  // namespace parlen::host
