// The handle database: protocols, who has them open, and arrival notifications.
#pragma once

#include <deque>
#include <list>
#include <map>
#include <vector>

#include "host/binding.h"
#include "uefi/device_path.h"

namespace parlen::host {

class Handles : public Singleton<Handles> {
 public:
  // The `withheld` protocols can be installed but are never found, as on a firmware without them.
  Handles(EFI_BOOT_SERVICES& services, std::vector<EFI_GUID> withheld);

  // Installs on `handle`, or on a new handle when it is null, and returns the handle.
  EFI_HANDLE Install(const EFI_GUID& protocol, const void* interface, EFI_HANDLE handle = nullptr);
  template <typename Protocol>
  EFI_HANDLE Install(Protocol* interface, EFI_HANDLE handle = nullptr) {
    return Install(Protocol::kGuid, interface, handle);
  }
  // Uninstalls everything on `handle`.
  void Remove(EFI_HANDLE handle);

  // Null when the handle does not have the protocol.
  void* Find(EFI_HANDLE handle, const EFI_GUID& protocol);
  template <typename Protocol>
  Protocol* Find(EFI_HANDLE handle) {
    return static_cast<Protocol*>(Find(handle, Protocol::kGuid));
  }
  std::vector<EFI_HANDLE> With(const EFI_GUID& protocol) const;
  size_t count() const { return handles_.size(); }
  // Every protocol installed so far, in order; this is where milestones show.
  const std::vector<EFI_GUID>& installed() const { return installed_; }

  EFI_STATUS InstallInterface(EFI_HANDLE* handle, const EFI_GUID* protocol, EFI_INTERFACE_TYPE type,
                              const void* interface);
  EFI_STATUS Uninstall(EFI_HANDLE handle, const EFI_GUID* protocol, const void* interface);
  EFI_STATUS LocateDevicePath(const EFI_GUID* protocol, const EFI_DEVICE_PATH_PROTOCOL** path,
                              EFI_HANDLE* device);

 private:
  struct Interface {
    EFI_GUID protocol;
    void* pointer;
    std::vector<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY> users;
  };
  struct Registration {
    EFI_GUID protocol;
    EFI_EVENT event;
    std::deque<EFI_HANDLE> arrivals;
  };

  EFI_STATUS Reinstall(EFI_HANDLE handle, const EFI_GUID* protocol, const void* old_interface,
                       const void* new_interface);
  EFI_STATUS Get(EFI_HANDLE handle, const EFI_GUID* protocol, void** interface);
  EFI_STATUS Open(EFI_HANDLE handle, const EFI_GUID* protocol, void** interface, EFI_HANDLE agent,
                  EFI_HANDLE controller, uint32_t attributes);
  EFI_STATUS Close(EFI_HANDLE handle, const EFI_GUID* protocol, EFI_HANDLE agent,
                   EFI_HANDLE controller);
  EFI_STATUS ListUsers(EFI_HANDLE handle, const EFI_GUID* protocol,
                       EFI_OPEN_PROTOCOL_INFORMATION_ENTRY** entries, size_t* count);
  EFI_STATUS ListProtocols(EFI_HANDLE handle, EFI_GUID*** protocols, size_t* count);
  EFI_STATUS RegisterNotify(const EFI_GUID* protocol, EFI_EVENT event, void** registration);
  EFI_STATUS LocateHandle(EFI_LOCATE_SEARCH_TYPE search, const EFI_GUID* protocol, const void* key,
                          size_t* size, EFI_HANDLE* buffer);
  EFI_STATUS LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE search, const EFI_GUID* protocol,
                                const void* key, size_t* count, EFI_HANDLE** buffer);
  EFI_STATUS LocateProtocol(const EFI_GUID* protocol, const void* key, void** interface);
  EFI_STATUS Connect(EFI_HANDLE controller, const EFI_HANDLE* drivers,
                     const EFI_DEVICE_PATH_PROTOCOL* remaining_path, bool recursive);
  EFI_STATUS Disconnect(EFI_HANDLE controller, EFI_HANDLE driver, EFI_HANDLE child);

  Interface* Lookup(EFI_HANDLE handle, const EFI_GUID& protocol);
  bool IsWithheld(const EFI_GUID& protocol) const;
  void Announce(EFI_HANDLE handle, const EFI_GUID& protocol);
  Registration* FindRegistration(const void* key);
  std::vector<EFI_HANDLE> Search(EFI_LOCATE_SEARCH_TYPE search, const EFI_GUID* protocol,
                                 const void* key);
  void Consume(EFI_LOCATE_SEARCH_TYPE search, const void* key);

  // Keyed by serial numbers, so that searches go in order of creation and a stale handle is
  // invalid.
  std::map<EFI_HANDLE, std::list<Interface>> handles_;
  uintptr_t last_serial_ = 0;
  std::list<Registration> registrations_;
  std::vector<EFI_GUID> withheld_;
  std::vector<EFI_GUID> installed_;
};

}  // namespace parlen::host
