// The service tables of the running image, and typed access to handles and protocols.
#pragma once

#include <memory>
#include <vector>

#include "uefi/system_table.h"

namespace parlen {

// Keeps the tables; the first thing that an image's entry point does.
void InitLibrary(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table);

EFI_HANDLE ImageHandle();
EFI_SYSTEM_TABLE& SystemTable();
inline EFI_BOOT_SERVICES& BootServices() { return *SystemTable().BootServices; }
inline EFI_RUNTIME_SERVICES& RuntimeServices() { return *SystemTable().RuntimeServices; }

// Due after every change to the system table.
void UpdateSystemTableCrc();

struct PoolDeleter {
  void operator()(const void* buffer) const { BootServices().FreePool(const_cast<void*>(buffer)); }
};

// Owns a pool buffer that the firmware handed out, or that will be handed to it.
template <typename T>
using PoolPtr = std::unique_ptr<T, PoolDeleter>;

// The first instance of a protocol, or null.
template <typename Protocol>
Protocol* LocateProtocol() {
  void* found = nullptr;
  if (Failed(BootServices().LocateProtocol(&Protocol::kGuid, nullptr, &found))) return nullptr;
  return static_cast<Protocol*>(found);
}

// The protocol on that handle, or null.
template <typename Protocol>
Protocol* HandleProtocol(EFI_HANDLE handle) {
  void* found = nullptr;
  if (!handle || Failed(BootServices().HandleProtocol(handle, &Protocol::kGuid, &found))) {
    return nullptr;
  }
  return static_cast<Protocol*>(found);
}

// Installs on `handle`; a null handle becomes a new one.
template <typename Protocol>
EFI_STATUS InstallProtocol(EFI_HANDLE& handle, const Protocol* protocol) {
  return BootServices().InstallProtocolInterface(&handle, &Protocol::kGuid, EFI_NATIVE_INTERFACE,
                                                 const_cast<Protocol*>(protocol));
}

template <typename Protocol>
EFI_STATUS UninstallProtocol(EFI_HANDLE handle, const Protocol* protocol) {
  return BootServices().UninstallProtocolInterface(handle, &Protocol::kGuid,
                                                   const_cast<Protocol*>(protocol));
}

// The handles that carry a protocol; none on failure.
std::vector<EFI_HANDLE> LocateHandles(const EFI_GUID& protocol);
std::vector<EFI_HANDLE> LocateAllHandles();

}  // namespace parlen
