#include "browser/driver_health.h"

#include <algorithm>
#include <span>
#include <vector>

#include "browser/browser_view.h"
#include "browser/driver_call.h"
#include "browser/form_sets.h"
#include "browser/setup_tables.h"
#include "browser/variable_cache.h"
#include "platform/hii_strings.h"
#include "platform/module_state.h"
#include "platform/print.h"
#include "platform/text.h"
#include "resources/string_ids.h"
#include "uefi/driver_model.h"
#include "uefi/services.h"

namespace parlen {
namespace {

constexpr EFI_STRING_ID kStatusNames[] = {
    strings::kHealthy,      strings::kRepairRequired,    strings::kConfigurationRequired,
    strings::kHealthFailed, strings::kReconnectRequired, strings::kRebootRequired};
constexpr size_t kMaxMessages = 15;

// Without a controller, the driver as a whole.
struct HealthSubject {
  EFI_HANDLE driver = nullptr;
  EFI_HANDLE controller = nullptr;
  EFI_HANDLE child = nullptr;
};

struct HealthControllerEntry {
  HealthSubject subject;
  EFI_DRIVER_HEALTH_STATUS status;
};

struct HealthControllerList {
  std::vector<HealthControllerEntry> entries;
};

struct HealthReport {
  EFI_DRIVER_HEALTH_STATUS status{};
  std::u16string messages;
  EFI_HII_HANDLE form_set = nullptr;
};

std::vector<HealthControllerEntry>& Controllers() { return State<HealthControllerList>().entries; }

std::vector<EFI_HANDLE> HealthDrivers() { return LocateHandles(EFI_DRIVER_HEALTH_PROTOCOL::kGuid); }

// The protocol is looked up for each call: a reconnect may have replaced it.
std::optional<EFI_DRIVER_HEALTH_STATUS> GetStatus(
    const HealthSubject& subject, EFI_DRIVER_HEALTH_HII_MESSAGE** messages = nullptr,
    EFI_HII_HANDLE* form_set = nullptr) {
  auto* health = HandleProtocol<EFI_DRIVER_HEALTH_PROTOCOL>(subject.driver);
  const DriverCall call;
  EFI_DRIVER_HEALTH_STATUS status{};
  if (!health || Failed(health->GetHealthStatus(health, subject.controller, subject.child, &status,
                                                messages, form_set))) {
    return std::nullopt;
  }
  return status;
}

std::optional<HealthReport> GetReport(const HealthSubject& subject) {
  HealthReport report;
  EFI_DRIVER_HEALTH_HII_MESSAGE* list = nullptr;
  const auto status = GetStatus(subject, &list, &report.form_set);
  if (!status) return std::nullopt;
  const PoolPtr<EFI_DRIVER_HEALTH_HII_MESSAGE> owner(list);

  report.status = *status;
  for (size_t i = 0; list && i < kMaxMessages && list[i].HiiHandle; ++i) {
    if (const auto text = FindHiiString(list[i].HiiHandle, list[i].StringId)) {
      report.messages += *text + u'\n';
    }
  }
  return report;
}

bool Repair(const HealthSubject& subject) {
  auto* health = HandleProtocol<EFI_DRIVER_HEALTH_PROTOCOL>(subject.driver);
  const DriverCall call;
  return health && !Failed(health->Repair(health, subject.controller, subject.child, nullptr));
}

std::optional<std::u16string> GetComponentName(const HealthSubject& subject) {
  auto* names = HandleProtocol<EFI_COMPONENT_NAME2_PROTOCOL>(subject.driver);
  if (!names || !names->SupportedLanguages) return std::nullopt;
  const std::string_view languages = names->SupportedLanguages;
  const std::string language(languages.substr(0, languages.find(';')));

  const char16_t* name = nullptr;
  const EFI_STATUS status = subject.controller
                                ? names->GetControllerName(names, subject.controller, subject.child,
                                                           language.c_str(), &name)
                                : names->GetDriverName(names, language.c_str(), &name);
  if (Failed(status) || !name) return std::nullopt;
  return name;
}

std::u16string WithStatus(std::u16string name, std::optional<EFI_DRIVER_HEALTH_STATUS> status) {
  if (!status || *status >= std::size(kStatusNames)) return name;
  return UnicodeSPrint(u"%s     %s", name, GetOwnString(kStatusNames[*status]));
}

uintptr_t HandleValue(EFI_HANDLE handle) { return reinterpret_cast<uintptr_t>(handle); }

void OpenConfigurationForm(EFI_HII_HANDLE form_set, uint16_t parent) {
  std::vector<PageRecord>& pages = Tables().pages;
  const auto page = std::find_if(pages.begin(), pages.end(),
                                 [&](const PageRecord& p) { return p.handle == form_set; });
  if (page == pages.end()) return;
  // A form set that is part of setup's own tree keeps its place there.
  const PageRecord* from = GetPageRecord(parent);
  if (page->hidden && from && from->handle != form_set) {
    page->hidden = false;
    SetPageParent(page->number, parent);
  }
  View().OpenPage(page->number);
}

void ShowHealthReport(const HealthSubject& subject, uint16_t page) {
  const std::optional<HealthReport> report = GetReport(subject);
  FinishPageUpdates();
  if (!report) return;
  if (!report->messages.empty()) {
    View().ShowMessage(GetOwnString(strings::kDriverHealth), report->messages);
  }
  if (report->status == EfiDriverHealthStatusConfigurationRequired && report->form_set) {
    OpenConfigurationForm(report->form_set, page);
  }
}

void Reconnect(EFI_HANDLE controller) {
  if (!View().AskToProceed(strings::kDriverHealth, strings::kReconnectQuestion)) return;
  BootServices().DisconnectController(controller, nullptr, nullptr);
  BootServices().ConnectController(controller, nullptr, nullptr, true);
}

void RepairAllAndReboot() {
  if (!View().AskToProceed(strings::kDriverHealth, strings::kRebootQuestion)) return;
  for (const HealthControllerEntry& entry : Controllers()) {
    if (entry.status == EfiDriverHealthStatusRepairRequired) Repair(entry.subject);
  }
  RuntimeServices().ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
}

// Who has opened the handle's protocols as a driver, or for a child.
std::vector<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY> ListDriverOpens(EFI_HANDLE handle) {
  constexpr uint32_t kManaging =
      EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER | EFI_OPEN_PROTOCOL_BY_DRIVER;
  std::vector<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY> opens;
  EFI_GUID** protocols = nullptr;
  size_t protocol_count = 0;
  if (Failed(BootServices().ProtocolsPerHandle(handle, &protocols, &protocol_count))) return opens;
  const PoolPtr<EFI_GUID*> protocols_owner(protocols);

  for (const EFI_GUID* protocol : std::span(protocols, protocol_count)) {
    EFI_OPEN_PROTOCOL_INFORMATION_ENTRY* entries = nullptr;
    size_t count = 0;
    if (Failed(BootServices().OpenProtocolInformation(handle, protocol, &entries, &count))) {
      continue;
    }
    const PoolPtr<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY> entries_owner(entries);
    for (const auto& open : std::span(entries, count)) {
      if (open.Attributes & kManaging) opens.push_back(open);
    }
  }
  return opens;
}

// Follows the opens from each health driver; a handle is looked at once, so circles do no harm.
bool IsManagedByHealthDriver(EFI_HANDLE target) {
  std::vector<EFI_HANDLE> reached = HealthDrivers();
  for (size_t next = 0; next < reached.size(); ++next) {
    for (const auto& open : ListDriverOpens(reached[next])) {
      if (open.AgentHandle == target || open.ControllerHandle == target) return true;
      if (std::find(reached.begin(), reached.end(), open.AgentHandle) == reached.end()) {
        reached.push_back(open.AgentHandle);
      }
    }
  }
  return false;
}

}  // namespace

std::optional<std::u16string> GetHealthDriverName(size_t driver) {
  const std::vector<EFI_HANDLE> drivers = HealthDrivers();
  if (driver >= drivers.size()) return std::nullopt;
  const HealthSubject subject = {drivers[driver]};

  std::optional<std::u16string> name = GetComponentName(subject);
  if (!name) {
    const std::optional<DevicePath> path = DevicePath::OfHandle(subject.driver);
    name = path ? FormatDevicePath(*path)
                : UnicodeSPrint(u"Driver At Handle %x", HandleValue(subject.driver));
  }
  return WithStatus(*name, GetStatus(subject));
}

void PublishHealthDriverCount() {
  const auto count = static_cast<uint16_t>(HealthDrivers().size());
  SetSetupVariable(variable_index::kDriverHealthCount, BytesOf(count));
}

void SaveDriverHealthCount(size_t driver) {
  Controllers().clear();
  const auto add = [](const HealthSubject& subject) {
    if (const auto status = GetStatus(subject)) Controllers().push_back({subject, *status});
  };
  if (const std::vector<EFI_HANDLE> drivers = HealthDrivers(); driver < drivers.size()) {
    const std::vector<EFI_HANDLE> handles = LocateAllHandles();
    for (const EFI_HANDLE controller : handles) {
      add({drivers[driver], controller, nullptr});
      for (const EFI_HANDLE child : handles) add({drivers[driver], controller, child});
    }
  }
  const uint64_t count = Controllers().size();
  SetSetupVariable(variable_index::kDriverHealthControllerCount, BytesOf(count));
  View().RedrawEverything();
}

std::optional<std::u16string> GetHealthControllerName(size_t entry) {
  if (entry >= Controllers().size()) return std::nullopt;
  const HealthSubject subject = Controllers()[entry].subject;
  const auto status = GetStatus(subject);
  if (!status) return std::nullopt;
  Controllers()[entry].status = *status;

  std::optional<std::u16string> name = GetComponentName(subject);
  if (!name) {
    name = UnicodeSPrint(u"Controller %x Child %x", HandleValue(subject.controller),
                         HandleValue(subject.child));
  }
  return WithStatus(*name, status);
}

void RepairHealthDriver(uint16_t page, size_t entry) {
  if (entry >= Controllers().size()) return;
  const auto [subject, status] = Controllers()[entry];
  switch (status) {
    case EfiDriverHealthStatusRepairRequired:
      if (Repair(subject)) ShowHealthReport(subject, page);
      break;
    case EfiDriverHealthStatusHealthy:
    case EfiDriverHealthStatusConfigurationRequired:
    case EfiDriverHealthStatusFailed:
      ShowHealthReport(subject, page);
      break;
    case EfiDriverHealthStatusReconnectRequired:
      Reconnect(subject.controller);
      break;
    case EfiDriverHealthStatusRebootRequired:
      RepairAllAndReboot();
      break;
  }
  View().RedrawEverything();
}

EFI_STATUS CheckDriverHealth(const DevicePath& path) {
  const std::optional<LocatedDevice> device = LocateDevice(EFI_DEVICE_PATH_PROTOCOL::kGuid, path);
  if (!device) return EFI_NOT_FOUND;
  if (!IsManagedByHealthDriver(device->handle)) return EFI_UNSUPPORTED;

  const HealthSubject subject = {.driver = device->handle, .controller = device->handle};
  const auto status = GetStatus(subject);
  if (!status || (status == EfiDriverHealthStatusRepairRequired && !Repair(subject))) {
    return EFI_UNSUPPORTED;
  }
  return GetStatus(subject) == EfiDriverHealthStatusHealthy ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

}  // namespace parlen
