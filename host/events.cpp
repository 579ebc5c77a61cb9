#include "host/events.h"

#include <algorithm>
#include <utility>

#include "host/fault.h"

namespace parlen::host {
namespace {

using namespace std::chrono_literals;

// A wait looks at its events at least this often, for those that only their notification signals.
constexpr Duration kWaitStep = 10ms;
constexpr Duration kPollTime = 1ms;
// Notifications poll on behalf of a wait, whose timing they should hardly change.
constexpr Duration kRaisedPollTime = 10us;
// A periodic timer cannot fire more often than the machine's timer interrupt.
constexpr Duration kShortestPeriod = 1ms;

}  // namespace

Events::Events(EFI_BOOT_SERVICES& services) : on_limit_([](Pause) { throw Hang(); }) {
  BindService<&Events::Raise>(services.RaiseTPL);
  BindService<&Events::Restore>(services.RestoreTPL);
  BindService<&Events::Create>(services.CreateEvent);
  BindService<&Events::CreateInGroup>(services.CreateEventEx);
  BindService<&Events::Close>(services.CloseEvent);
  BindService<&Events::Signal>(services.SignalEvent);
  BindService<&Events::Poll>(services.CheckEvent);
  BindService<&Events::SetTimer>(services.SetTimer);
  BindService<&Events::Wait>(services.WaitForEvent);
  BindService<&Events::Stall>(services.Stall);
}

EFI_TPL Events::Raise(EFI_TPL priority) {
  if ((priority < priority_ || priority > TPL_HIGH_LEVEL) && !PowerIsOff()) {
    Fault("RaiseTPL from " + std::to_string(priority_) + " to " + std::to_string(priority));
  }
  return std::exchange(priority_, priority);
}

void Events::Restore(EFI_TPL priority) {
  if (priority > priority_ && !PowerIsOff()) {
    Fault("RestoreTPL from " + std::to_string(priority_) + " to " + std::to_string(priority));
  }
  priority_ = priority;
  Dispatch();
}

void Events::RequireNotifyOrLower(const char* service) const {
  if (priority_ > TPL_NOTIFY && !PowerIsOff()) Fault(std::string(service) + " above TPL_NOTIFY");
}

EFI_EVENT Events::Add(Event event) {
  const auto handle = reinterpret_cast<EFI_EVENT>(++last_serial_ * alignof(void*));
  events_.emplace(handle, std::move(event));
  return handle;
}

Events::Event* Events::Find(EFI_EVENT event) {
  const auto found = events_.find(event);
  if (found != events_.end()) return &found->second;
  // Real firmware would follow the dangling pointer.
  if (event) Fault("use of an event that is closed or never existed");
  return nullptr;
}

EFI_EVENT Events::CreateWaitEvent(std::function<bool()> is_ready) {
  Event event;
  event.type = EVT_NOTIFY_WAIT;
  event.priority = TPL_NOTIFY;
  event.notify = [this, is_ready = std::move(is_ready)](EFI_EVENT self) {
    if (is_ready()) Signal(self);
  };
  return Add(std::move(event));
}

EFI_EVENT Events::CreateNotifyEvent(EFI_TPL priority, std::function<void()> notify) {
  Event event;
  event.type = EVT_TIMER | EVT_NOTIFY_SIGNAL;
  event.priority = priority;
  event.notify = [notify = std::move(notify)](EFI_EVENT) { notify(); };
  return Add(std::move(event));
}

EFI_STATUS Events::Create(uint32_t type, EFI_TPL priority, EFI_EVENT_NOTIFY notify,
                          const void* context, EFI_EVENT* event) {
  return CreateInGroup(type, priority, notify, context, nullptr, event);
}

EFI_STATUS Events::CreateInGroup(uint32_t type, EFI_TPL priority, EFI_EVENT_NOTIFY notify,
                                 const void* context, const EFI_GUID* group, EFI_EVENT* handle) {
  constexpr uint32_t kNotifyTypes = EVT_NOTIFY_WAIT | EVT_NOTIFY_SIGNAL;
  if (!handle || (type & kNotifyTypes) == kNotifyTypes) return EFI_INVALID_PARAMETER;
  Event event;
  event.type = type;
  if (group) event.group = *group;
  if (type & kNotifyTypes) {
    if (!notify || priority <= TPL_APPLICATION || priority >= TPL_HIGH_LEVEL) {
      return EFI_INVALID_PARAMETER;
    }
    event.priority = priority;
    event.notify = [notify, context](EFI_EVENT self) { notify(self, const_cast<void*>(context)); };
  }
  *handle = Add(std::move(event));
  return EFI_SUCCESS;
}

EFI_STATUS Events::Close(EFI_EVENT event) {
  if (!Find(event)) return EFI_INVALID_PARAMETER;
  queued_.remove(event);
  events_.erase(event);
  return EFI_SUCCESS;
}

void Events::Queue(EFI_EVENT event) {
  if (std::find(queued_.begin(), queued_.end(), event) == queued_.end()) queued_.push_back(event);
}

void Events::MarkSignaled(EFI_EVENT handle, Event& event) {
  if (event.type & EVT_NOTIFY_SIGNAL) {
    Queue(handle);
  } else {
    event.signaled = true;
  }
}

void Events::SignalGroup(const EFI_GUID& group) {
  for (auto& [handle, event] : events_) {
    if (event.group == group) MarkSignaled(handle, event);
  }
  Dispatch();
}

EFI_STATUS Events::Signal(EFI_EVENT handle) {
  Event* event = Find(handle);
  if (!event) return EFI_INVALID_PARAMETER;
  if (event->group) {
    SignalGroup(*event->group);
  } else {
    MarkSignaled(handle, *event);
    Dispatch();
  }
  return EFI_SUCCESS;
}

void Events::Dispatch() {
  while (!queued_.empty() && !PowerIsOff()) {
    const auto next = std::max_element(queued_.begin(), queued_.end(), [this](auto a, auto b) {
      return events_.at(a).priority < events_.at(b).priority;
    });
    const EFI_EVENT handle = *next;
    const Event& event = events_.at(handle);
    if (event.priority <= priority_) return;
    queued_.erase(next);
    // A copy, because the notification may close its own event.
    const auto notify = event.notify;
    const EFI_TPL interrupted = std::exchange(priority_, event.priority);
    try {
      notify(handle);
    } catch (...) {
      priority_ = interrupted;
      throw;
    }
    priority_ = interrupted;
  }
}

EFI_STATUS Events::Check(EFI_EVENT handle) {
  Event* event = Find(handle);
  if (!event || (event->type & EVT_NOTIFY_SIGNAL)) return EFI_INVALID_PARAMETER;
  if (!event->signaled && (event->type & EVT_NOTIFY_WAIT)) {
    Queue(handle);
    Dispatch();
    event = Find(handle);  // The notification may have closed it.
    if (!event) return EFI_INVALID_PARAMETER;
  }
  return std::exchange(event->signaled, false) ? EFI_SUCCESS : EFI_NOT_READY;
}

EFI_STATUS Events::Poll(EFI_EVENT event) {
  const EFI_STATUS status = Check(event);
  if (status == EFI_NOT_READY) Polled();
  return status;
}

EFI_STATUS Events::SetTimer(EFI_EVENT handle, EFI_TIMER_DELAY kind, uint64_t time) {
  Event* event = Find(handle);
  if (!event || !(event->type & EVT_TIMER)) return EFI_INVALID_PARAMETER;
  const Duration delay(std::min<uint64_t>(time, Duration::max().count() / 4));
  event->period = kind == TimerPeriodic ? std::max(delay, kShortestPeriod) : Duration::zero();
  event->due = now_ + std::max(delay, event->period);
  if (kind == TimerCancel) event->due.reset();
  return EFI_SUCCESS;
}

EFI_STATUS Events::Wait(size_t count, const EFI_EVENT* events, size_t* index) {
  if (PowerIsOff()) return EFI_UNSUPPORTED;
  if (priority_ != TPL_APPLICATION) {
    Fault("WaitForEvent at priority " + std::to_string(priority_));
    return EFI_UNSUPPORTED;
  }
  if (count == 0 || !events || !index) return EFI_INVALID_PARAMETER;
  for (;;) {
    for (size_t i = 0; i < count; ++i) {
      const EFI_STATUS status = Check(events[i]);
      if (status == EFI_NOT_READY) continue;
      *index = i;
      return status;
    }
    Step(now_ + kWaitStep, Pause::kWaitingForInput);
  }
}

EFI_STATUS Events::Stall(size_t microseconds) {
  Advance(std::chrono::microseconds(microseconds));
  return EFI_SUCCESS;
}

void Events::Advance(Duration time) { Pass(time, Pause::kDelaying); }

void Events::Polled() {
  Pass(priority_ == TPL_APPLICATION ? kPollTime : kRaisedPollTime, Pause::kWaitingForInput);
}

std::optional<Duration> Events::NextTick(Duration period) const {
  std::optional<Duration> next;
  for (const auto& [handle, event] : events_) {
    if (event.period == period && event.due && (!next || *event.due < *next)) next = event.due;
  }
  return next;
}

void Events::After(Duration delay, std::function<void()> action) {
  actions_.emplace(now_ + delay, std::move(action));
}

void Events::Pass(Duration time, Pause why) {
  const Duration end = now_ + time;
  if (PowerIsOff()) {
    now_ = end;
    return;
  }
  do {
    Step(end, why);
  } while (now_ < end);
}

// Moves the clock to `until`, or to the first thing that is due before it.
void Events::Step(Duration until, Pause why) {
  if (now_ >= limit_) {
    on_limit_(why);
    // What the handler did, such as pressing a key, gets noticed before any more time passes.
    Dispatch();
    return;
  }
  until = std::min(until, limit_);
  if (!actions_.empty()) until = std::min(until, actions_.begin()->first);
  for (const auto& [handle, event] : events_) until = std::min(until, event.due.value_or(until));
  now_ = std::max(now_, until);

  for (auto& [handle, event] : events_) {
    if (!event.due || *event.due > now_) continue;
    event.due = event.period.count() ? std::optional(now_ + event.period) : std::nullopt;
    MarkSignaled(handle, event);
  }
  while (!actions_.empty() && actions_.begin()->first <= now_) {
    actions_.extract(actions_.begin()).mapped()();
  }
  Dispatch();
}

}  // namespace parlen::host
