#include "platform/events.h"

#include <algorithm>
#include <utility>

#include "uefi/firmware_services.h"
#include "uefi/services.h"

namespace parlen {
namespace {

void EFIAPI RunNotify(EFI_EVENT, void* context) {
  // A copy, because the function may close its own event.
  const Event::Notify notify = *static_cast<Event::Notify*>(context);
  notify();
}

}  // namespace

Event::Event() = default;

Event::Event(Event&& other) noexcept
    : event_(std::exchange(other.event_, nullptr)), notify_(std::move(other.notify_)) {}

Event& Event::operator=(Event&& other) noexcept {
  if (this != &other) {
    Close();
    event_ = std::exchange(other.event_, nullptr);
    notify_ = std::move(other.notify_);
  }
  return *this;
}

Event::~Event() { Close(); }

Result<Event> Event::Create(uint32_t type, EFI_TPL priority, Notify notify, const EFI_GUID* group) {
  Event event;
  if (notify) event.notify_ = std::make_unique<Notify>(std::move(notify));
  const EFI_EVENT_NOTIFY function = event.notify_ ? RunNotify : nullptr;
  void* const context = event.notify_.get();
  EFI_EVENT created = nullptr;
  const EFI_STATUS status =
      group ? BootServices().CreateEventEx(type, priority, function, context, group, &created)
            : BootServices().CreateEvent(type, priority, function, context, &created);
  if (Failed(status)) return Error{status};
  event.event_ = created;
  return event;
}

void Event::Close() {
  if (event_) BootServices().CloseEvent(std::exchange(event_, nullptr));
  notify_.reset();
}

EFI_STATUS Event::Signal() const {
  return event_ ? BootServices().SignalEvent(event_) : EFI_INVALID_PARAMETER;
}

EFI_STATUS Event::SetTimer(EFI_TIMER_DELAY type, uint64_t time) const {
  return event_ ? BootServices().SetTimer(event_, type, time) : EFI_INVALID_PARAMETER;
}

bool Event::Check() const { return event_ && BootServices().CheckEvent(event_) == EFI_SUCCESS; }

Result<Event> CreateTimerEvent(EFI_TIMER_DELAY type, uint64_t time, Event::Notify notify,
                               EFI_TPL priority) {
  const uint32_t flags = notify ? EVT_TIMER | EVT_NOTIFY_SIGNAL : EVT_TIMER;
  auto event = Event::Create(flags, priority, std::move(notify));
  if (!event) return event;
  if (const EFI_STATUS status = event->SetTimer(type, time); Failed(status)) return Error{status};
  return event;
}

Result<ProtocolWatch> WatchProtocol(const EFI_GUID& protocol, Event::Notify notify,
                                    EFI_TPL priority) {
  auto event = Event::Create(EVT_NOTIFY_SIGNAL, priority, std::move(notify));
  if (!event) return event.error();
  ProtocolWatch watch{std::move(*event)};
  const EFI_STATUS status =
      BootServices().RegisterProtocolNotify(&protocol, watch.event.get(), &watch.registration);
  if (Failed(status)) return Error{status};
  return watch;
}

void SignalProtocolEvent(const EFI_GUID& guid) {
  EFI_HANDLE handle = nullptr;
  const EFI_STATUS status =
      BootServices().InstallProtocolInterface(&handle, &guid, EFI_NATIVE_INTERFACE, nullptr);
  if (!Failed(status)) BootServices().UninstallProtocolInterface(handle, &guid, nullptr);
}

EFI_STATUS SignalEventGroup(const EFI_GUID& group) {
  const auto member = Event::Create(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, [] {}, &group);
  return member ? member->Signal() : member.status();
}

EFI_TPL CurrentPriority() {
  const EFI_TPL current = BootServices().RaiseTPL(TPL_HIGH_LEVEL);
  BootServices().RestoreTPL(current);
  return current;
}

void DropToApplicationPriority() {
  BootServices().RaiseTPL(TPL_HIGH_LEVEL);
  BootServices().RestoreTPL(TPL_APPLICATION);
}

RaisedPriority::RaisedPriority(EFI_TPL priority)
    : previous_(BootServices().RaiseTPL(std::max(priority, CurrentPriority()))) {}

RaisedPriority::~RaisedPriority() { BootServices().RestoreTPL(previous_); }

EFI_STATUS ReportStatusCode(StatusCodeType type, uint32_t value) {
  auto* const service = LocateProtocol<EFI_STATUS_CODE_RUNTIME_PROTOCOL>();
  if (!service) return EFI_NOT_FOUND;
  return service->ReportStatusCode(static_cast<uint32_t>(type), value, 0, nullptr, nullptr);
}

}  // namespace parlen
