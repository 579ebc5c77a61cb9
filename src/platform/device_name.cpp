#include "platform/device_name.h"

#include <span>
#include <vector>

#include "platform/device_path.h"
#include "uefi/driver_model.h"
#include "uefi/services.h"
#include "uefi/storage.h"

namespace parlen {
namespace {

// The drivers that manage the controller or, with a child, that made that child of it.
std::vector<EFI_HANDLE> DriversOf(EFI_HANDLE controller, EFI_HANDLE child) {
  EFI_GUID** protocols = nullptr;
  size_t protocol_count = 0;
  if (Failed(BootServices().ProtocolsPerHandle(controller, &protocols, &protocol_count))) return {};
  const PoolPtr<EFI_GUID*> protocols_owner(protocols);

  const uint32_t wanted =
      child ? EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER : EFI_OPEN_PROTOCOL_BY_DRIVER;
  std::vector<EFI_HANDLE> drivers;
  for (const EFI_GUID* protocol : std::span(protocols, protocol_count)) {
    // Those who open this one would name the file system, not the device.
    if (*protocol == EFI_DISK_IO_PROTOCOL::kGuid) continue;
    EFI_OPEN_PROTOCOL_INFORMATION_ENTRY* users = nullptr;
    size_t count = 0;
    if (Failed(BootServices().OpenProtocolInformation(controller, protocol, &users, &count))) {
      continue;
    }
    const PoolPtr<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY> users_owner(users);
    for (const auto& user : std::span(users, count)) {
      if (user.Attributes == wanted && (!child || user.ControllerHandle == child)) {
        drivers.push_back(user.AgentHandle);
      }
    }
  }
  return drivers;
}

template <typename Protocol>
const char16_t* AskDriver(EFI_HANDLE driver, EFI_HANDLE controller, EFI_HANDLE child,
                          const char* language) {
  auto* const names = HandleProtocol<Protocol>(driver);
  const char16_t* name = nullptr;
  if (!names || Failed(names->GetControllerName(names, controller, child, language, &name))) {
    return nullptr;
  }
  return name;
}

}  // namespace

std::optional<std::u16string> GetComponentName(EFI_HANDLE controller, EFI_HANDLE child) {
  for (const EFI_HANDLE driver : DriversOf(controller, child)) {
    const auto* name = AskDriver<EFI_COMPONENT_NAME2_PROTOCOL>(driver, controller, child, "en-US");
    if (!name) name = AskDriver<EFI_COMPONENT_NAME_PROTOCOL>(driver, controller, child, "eng");
    if (name) return name;
  }
  return std::nullopt;
}

std::optional<std::u16string> GetDeviceName(EFI_HANDLE device) {
  if (auto name = GetComponentName(device)) return name;
  std::optional<DevicePath> path = DevicePath::OfHandle(device);
  while (path && (path = GetParentDevicePath(*path))) {
    const auto ancestor = LocateDevice(EFI_DEVICE_PATH_PROTOCOL::kGuid, *path);
    if (!ancestor || !ancestor->remaining.empty()) break;
    if (!DriversOf(ancestor->handle, device).empty()) {
      return GetComponentName(ancestor->handle, device);
    }
  }
  return std::nullopt;
}

}  // namespace parlen
