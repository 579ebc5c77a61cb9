// Owners for events and raised task priority, and the signals that other drivers listen for.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/result.h"
#include "uefi/system_table.h"

namespace parlen {

// Timers count in units of 100 ns.
constexpr uint64_t Milliseconds(uint64_t count) { return count * 10'000; }
constexpr uint64_t Seconds(uint64_t count) { return count * Milliseconds(1000); }

// An event that closes itself. Its notify function may close, replace or destroy it.
class Event {
 public:
  using Notify = std::function<void()>;

  Event();
  Event(Event&&) noexcept;
  Event& operator=(Event&&) noexcept;
  ~Event();

  // `type` is a combination of EVT_ flags; `group` makes the event a member of an event group.
  static Result<Event> Create(uint32_t type, EFI_TPL priority, Notify notify = {},
                              const EFI_GUID* group = nullptr);

  explicit operator bool() const { return event_ != nullptr; }
  EFI_EVENT get() const { return event_; }

  void Close();
  EFI_STATUS Signal() const;
  EFI_STATUS SetTimer(EFI_TIMER_DELAY type, uint64_t time) const;
  // For events without a notify function: whether it has fired. Asking clears the signal.
  bool Check() const;

 private:
  EFI_EVENT event_ = nullptr;
  std::unique_ptr<Notify> notify_;
};

// An armed timer. Without a notify function it can be waited for or checked.
Result<Event> CreateTimerEvent(EFI_TIMER_DELAY type, uint64_t time, Event::Notify notify = {},
                               EFI_TPL priority = TPL_CALLBACK);

struct ProtocolWatch {
  Event event;
  void* registration = nullptr;  // for LocateHandle(ByRegisterNotify)
};
// Runs `notify` whenever the protocol is installed from now on.
Result<ProtocolWatch> WatchProtocol(const EFI_GUID& protocol, Event::Notify notify,
                                    EFI_TPL priority = TPL_CALLBACK);

// Announces a milestone: installs a null interface under the GUID and takes it away again.
void SignalProtocolEvent(const EFI_GUID& guid);
EFI_STATUS SignalEventGroup(const EFI_GUID& group);

EFI_TPL CurrentPriority();
// For entry points that other drivers call at a raised priority, and that must wait for keys.
void DropToApplicationPriority();

// Holds at least the given task priority for its lifetime.
class RaisedPriority {
 public:
  explicit RaisedPriority(EFI_TPL priority);
  RaisedPriority(const RaisedPriority&) = delete;
  RaisedPriority& operator=(const RaisedPriority&) = delete;
  ~RaisedPriority();

 private:
  EFI_TPL previous_;
};

enum class StatusCodeType : uint32_t { kProgress = 1, kError = 0x80000002 };
EFI_STATUS ReportStatusCode(StatusCodeType type, uint32_t value);

}  // namespace parlen
