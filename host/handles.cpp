/*
 * Keeps a map from handles to the protocol interfaces on them and serves the boot services that
 * install, open and search for these. Installing or reinstalling goes through Announce, which
 * queues the handle in each matching registration and signals its event; later searches by that
 * registration's key take the handles out one at a time. Such a search has two steps, Search to
 * look and Consume to remove the arrival. Withheld protocols are stored like the others, but With
 * and Open act as if they were absent, and Announce signals nobody about them.
 */
#include "host/handles.h"

#include <algorithm>

#include "host/events.h"
#include "host/fault.h"
#include "host/path_bytes.h"
#include "host/pool.h"

namespace parlen::host {
namespace {

// Far from the small numbers that are events.
constexpr uintptr_t kFirstHandle = uintptr_t{1} << 40;

using ProtocolList = std::vector<std::pair<const EFI_GUID*, void*>>;

// Pairs of a GUID and an interface, ended by a null GUID.
ProtocolList ReadProtocolList(__builtin_ms_va_list arguments) {
  ProtocolList list;
  while (const auto* protocol = __builtin_va_arg(arguments, const EFI_GUID*)) {
    list.emplace_back(protocol, __builtin_va_arg(arguments, void*));
  }
  return list;
}

bool IsKnownPath(const void* path) {
  Handles& handles = Handles::Instance();
  return std::ranges::any_of(handles.With(EFI_DEVICE_PATH_PROTOCOL::kGuid), [&](EFI_HANDLE handle) {
    return std::ranges::equal(PathBody(handles.Find<EFI_DEVICE_PATH_PROTOCOL>(handle)),
                              PathBody(path));
  });
}

EFI_STATUS InstallAll(EFI_HANDLE* handle, const ProtocolList& list) {
  if (!handle) return EFI_INVALID_PARAMETER;
  Handles& handles = Handles::Instance();
  // All entries are checked before the first is installed, so a list refused here changes nothing.
  // A null *handle is never in the database, so for a new handle only the path check can refuse.
  for (const auto& [protocol, interface] : list) {
    if (*protocol == EFI_DEVICE_PATH_PROTOCOL::kGuid && interface && IsKnownPath(interface)) {
      return EFI_ALREADY_STARTED;
    }
    if (handles.Find(*handle, *protocol)) return EFI_INVALID_PARAMETER;
  }
  // Notifications wait until all of the protocols are there.
  PriorityScope priority(TPL_NOTIFY);
  for (const auto& [protocol, interface] : list) {
    const EFI_STATUS status =
        handles.InstallInterface(handle, protocol, EFI_NATIVE_INTERFACE, interface);
    if (Failed(status)) return status;
  }
  return EFI_SUCCESS;
}

EFI_STATUS UninstallAll(EFI_HANDLE handle, const ProtocolList& list) {
  Handles& handles = Handles::Instance();
  // Compares every pointer first, so that a mismatch leaves the whole list installed.
  for (const auto& [protocol, interface] : list) {
    if (handles.Find(handle, *protocol) != interface) return EFI_INVALID_PARAMETER;
  }
  for (const auto& [protocol, interface] : list) {
    if (Failed(handles.Uninstall(handle, protocol, interface))) return EFI_INVALID_PARAMETER;
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI InstallMultiple(EFI_HANDLE* handle, ...) {
  __builtin_ms_va_list arguments;
  __builtin_ms_va_start(arguments, handle);
  const ProtocolList list = ReadProtocolList(arguments);
  __builtin_ms_va_end(arguments);
  return InstallAll(handle, list);
}

EFI_STATUS EFIAPI UninstallMultiple(EFI_HANDLE handle, ...) {
  __builtin_ms_va_list arguments;
  __builtin_ms_va_start(arguments, handle);
  const ProtocolList list = ReadProtocolList(arguments);
  __builtin_ms_va_end(arguments);
  return UninstallAll(handle, list);
}

template <typename T>
EFI_STATUS ReturnInPool(const std::vector<T>& items, T** buffer, size_t* count) {
  if (!buffer || !count) return EFI_INVALID_PARAMETER;
  T* copy = Pool::Instance().Duplicate<T>(items);
  if (!copy) return EFI_OUT_OF_RESOURCES;
  *buffer = copy;
  *count = items.size();
  return EFI_SUCCESS;
}

}  // namespace

Handles::Handles(EFI_BOOT_SERVICES& services, std::vector<EFI_GUID> withheld)
    : withheld_(std::move(withheld)) {
  BindService<&Handles::InstallInterface>(services.InstallProtocolInterface);
  BindService<&Handles::Reinstall>(services.ReinstallProtocolInterface);
  BindService<&Handles::Uninstall>(services.UninstallProtocolInterface);
  BindService<&Handles::Get>(services.HandleProtocol);
  BindService<&Handles::Open>(services.OpenProtocol);
  BindService<&Handles::Close>(services.CloseProtocol);
  BindService<&Handles::ListUsers>(services.OpenProtocolInformation);
  BindService<&Handles::ListProtocols>(services.ProtocolsPerHandle);
  BindService<&Handles::RegisterNotify>(services.RegisterProtocolNotify);
  BindService<&Handles::LocateHandle>(services.LocateHandle);
  BindService<&Handles::LocateHandleBuffer>(services.LocateHandleBuffer);
  BindService<&Handles::LocateProtocol>(services.LocateProtocol);
  BindService<&Handles::LocateDevicePath>(services.LocateDevicePath);
  BindService<&Handles::Connect>(services.ConnectController);
  BindService<&Handles::Disconnect>(services.DisconnectController);
  services.InstallMultipleProtocolInterfaces = InstallMultiple;
  services.UninstallMultipleProtocolInterfaces = UninstallMultiple;
}

EFI_HANDLE Handles::Install(const EFI_GUID& protocol, const void* interface, EFI_HANDLE handle) {
  if (Failed(InstallInterface(&handle, &protocol, EFI_NATIVE_INTERFACE, interface))) {
    Fault("a protocol is installed twice on one handle, or on no valid handle");
  }
  return handle;
}

void Handles::Remove(EFI_HANDLE handle) { handles_.erase(handle); }

bool Handles::IsWithheld(const EFI_GUID& protocol) const {
  return std::ranges::count(withheld_, protocol) > 0;
}

// Takes no notice of withholding; Open checks that itself. The result points into a list node, so
// it stays valid while other protocols are added to the handle or removed from it.
Handles::Interface* Handles::Lookup(EFI_HANDLE handle, const EFI_GUID& protocol) {
  const auto found = handles_.find(handle);
  if (found == handles_.end()) return nullptr;
  const auto interface = std::ranges::find(found->second, protocol, &Interface::protocol);
  return interface == found->second.end() ? nullptr : &*interface;
}

// Sees withheld protocols too, unlike With and Open. Null can also mean that the interface was
// installed as a null pointer.
void* Handles::Find(EFI_HANDLE handle, const EFI_GUID& protocol) {
  const Interface* interface = Lookup(handle, protocol);
  return interface ? interface->pointer : nullptr;
}

std::vector<EFI_HANDLE> Handles::With(const EFI_GUID& protocol) const {
  std::vector<EFI_HANDLE> found;
  if (IsWithheld(protocol)) return found;
  for (const auto& [handle, interfaces] : handles_) {
    if (std::ranges::count(interfaces, protocol, &Interface::protocol)) found.push_back(handle);
  }
  return found;
}

void Handles::Announce(EFI_HANDLE handle, const EFI_GUID& protocol) {
  // Recorded before the check for withheld protocols, so installed() lists those too, and lists a
  // protocol again for each reinstallation.
  installed_.push_back(protocol);
  if (IsWithheld(protocol)) return;
  Events& events = Events::Instance();
  // Holds back notifications at TPL_NOTIFY and below until the loop is done, so that their code
  // cannot change registrations_ under it.
  PriorityScope priority(TPL_NOTIFY);
  // A registration ends with its event and is dropped here, at the next announcement. Event
  // numbers are not reused, so a closed event stays closed.
  registrations_.remove_if([&](const Registration& entry) { return !events.IsOpen(entry.event); });
  for (Registration& registration : registrations_) {
    if (registration.protocol != protocol) continue;
    // A handle waits at most once in a queue. With A and B queued, reinstalling on A leaves B, A.
    std::erase(registration.arrivals, handle);
    registration.arrivals.push_back(handle);
    events.Signal(registration.event);
  }
}

EFI_STATUS Handles::InstallInterface(EFI_HANDLE* handle, const EFI_GUID* protocol,
                                     EFI_INTERFACE_TYPE, const void* interface) {
  if (!handle || !protocol) return EFI_INVALID_PARAMETER;
  // Serials start at 1 and count in units of a pointer's alignment: with 8 bytes the first handle
  // is 2^40 + 8 and the second 2^40 + 16. A number is never given out again, even when its handle
  // is gone.
  if (!*handle) {
    *handle = reinterpret_cast<EFI_HANDLE>(kFirstHandle + ++last_serial_ * alignof(void*));
  } else if (!handles_.contains(*handle) || Lookup(*handle, *protocol)) {
    return EFI_INVALID_PARAMETER;
  }
  handles_[*handle].push_back({*protocol, const_cast<void*>(interface), {}});
  Pool::Instance().MarkPublished(interface);
  Announce(*handle, *protocol);
  return EFI_SUCCESS;
}

EFI_STATUS Handles::Reinstall(EFI_HANDLE handle, const EFI_GUID* protocol,
                              const void* old_interface, const void* new_interface) {
  if (!protocol || !handles_.contains(handle)) return EFI_INVALID_PARAMETER;
  Interface* interface = Lookup(handle, *protocol);
  if (!interface || interface->pointer != old_interface) return EFI_NOT_FOUND;
  // Only the pointer changes, so the record of users stays. Announce then makes the handle arrive
  // again for those who registered.
  interface->pointer = const_cast<void*>(new_interface);
  Pool::Instance().MarkPublished(new_interface);
  Announce(handle, *protocol);
  return EFI_SUCCESS;
}

EFI_STATUS Handles::Uninstall(EFI_HANDLE handle, const EFI_GUID* protocol, const void* pointer) {
  if (!protocol || !handles_.contains(handle)) return EFI_INVALID_PARAMETER;
  const Interface* interface = Lookup(handle, *protocol);
  if (!interface || interface->pointer != pointer) return EFI_NOT_FOUND;
  // Drops arrivals that nobody has fetched, so that a search by key does not return a handle that
  // has lost the protocol.
  for (Registration& registration : registrations_) {
    if (registration.protocol == *protocol) std::erase(registration.arrivals, handle);
  }
  auto& interfaces = handles_.at(handle);
  // The GUID is copied because `protocol` may point into the very node removed here: ListProtocols
  // hands out such pointers.
  interfaces.remove_if([guid = *protocol](const Interface& each) { return each.protocol == guid; });
  if (interfaces.empty()) handles_.erase(handle);
  return EFI_SUCCESS;
}

EFI_STATUS Handles::Get(EFI_HANDLE handle, const EFI_GUID* protocol, void** interface) {
  // With a null agent Open records no user, so no Close is needed.
  return Open(handle, protocol, interface, nullptr, nullptr, EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL);
}

EFI_STATUS Handles::Open(EFI_HANDLE handle, const EFI_GUID* protocol, void** pointer,
                         EFI_HANDLE agent, EFI_HANDLE controller, uint32_t attributes) {
  constexpr uint32_t kOwning = EFI_OPEN_PROTOCOL_BY_DRIVER | EFI_OPEN_PROTOCOL_EXCLUSIVE;
  // A test asks only whether the protocol is there. It may pass a null `pointer`, which is not
  // written, and it is not recorded as a user.
  const bool only_test = attributes == EFI_OPEN_PROTOCOL_TEST_PROTOCOL;
  if (!protocol || !handles_.contains(handle) || (!pointer && !only_test)) {
    return EFI_INVALID_PARAMETER;
  }
  Interface* interface = IsWithheld(*protocol) ? nullptr : Lookup(handle, *protocol);
  if (!only_test) *pointer = interface ? interface->pointer : nullptr;
  if (!interface) return EFI_UNSUPPORTED;
  if (!agent || only_test) return EFI_SUCCESS;

  for (auto& user : interface->users) {
    const bool same = user.AgentHandle == agent && user.ControllerHandle == controller &&
                      user.Attributes == attributes;
    // An interface has at most one owning user. While agent A holds it BY_DRIVER, A's identical
    // request gets EFI_ALREADY_STARTED and any other owning one EFI_ACCESS_DENIED, but a plain
    // open by B is added as a second entry.
    if (user.Attributes & kOwning && attributes & kOwning) {
      return same ? EFI_ALREADY_STARTED : EFI_ACCESS_DENIED;
    }
    if (!same) continue;
    ++user.OpenCount;
    return EFI_SUCCESS;
  }
  interface->users.push_back({agent, controller, attributes, 1});
  return EFI_SUCCESS;
}

EFI_STATUS Handles::Close(EFI_HANDLE handle, const EFI_GUID* protocol, EFI_HANDLE agent,
                          EFI_HANDLE controller) {
  if (!protocol || !handles_.contains(handle)) return EFI_INVALID_PARAMETER;
  Interface* interface = Lookup(handle, *protocol);
  if (!interface) return EFI_NOT_FOUND;
  // Attributes and OpenCount do not matter: one call removes every entry of this agent and
  // controller, even one opened three times.
  const size_t closed = std::erase_if(interface->users, [&](const auto& user) {
    return user.AgentHandle == agent && user.ControllerHandle == controller;
  });
  return closed ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS Handles::ListUsers(EFI_HANDLE handle, const EFI_GUID* protocol,
                              EFI_OPEN_PROTOCOL_INFORMATION_ENTRY** entries, size_t* count) {
  const Interface* interface = protocol ? Lookup(handle, *protocol) : nullptr;
  return interface ? ReturnInPool(interface->users, entries, count) : EFI_NOT_FOUND;
}

EFI_STATUS Handles::ListProtocols(EFI_HANDLE handle, EFI_GUID*** protocols, size_t* count) {
  if (!handles_.contains(handle)) return EFI_INVALID_PARAMETER;
  std::vector<EFI_GUID*> list;
  // These point at the GUIDs inside the database, not at copies, so they hold only while the
  // protocols stay installed.
  for (Interface& interface : handles_.at(handle)) list.push_back(&interface.protocol);
  return ReturnInPool(list, protocols, count);
}

// The key is the address of a list node, which stays put while others come and go. Handles that
// already have the protocol do not count as arrivals.
EFI_STATUS Handles::RegisterNotify(const EFI_GUID* protocol, EFI_EVENT event, void** key) {
  if (!protocol || !key || !Events::Instance().IsOpen(event)) return EFI_INVALID_PARAMETER;
  *key = &registrations_.emplace_back(Registration{*protocol, event, {}});
  return EFI_SUCCESS;
}

Handles::Registration* Handles::FindRegistration(const void* key) {
  for (Registration& registration : registrations_) {
    // Compares addresses without reading through `key`, so an unknown or outdated key is simply
    // not found.
    if (&registration == key) return &registration;
  }
  return nullptr;
}

std::vector<EFI_HANDLE> Handles::Search(EFI_LOCATE_SEARCH_TYPE search, const EFI_GUID* protocol,
                                        const void* key) {
  std::vector<EFI_HANDLE> found;
  if (search == AllHandles) {
    for (const auto& [handle, interfaces] : handles_) found.push_back(handle);
  } else if (search == ByProtocol && protocol) {
    found = With(*protocol);
  } else if (const Registration* entry = FindRegistration(key); entry && !entry->arrivals.empty()) {
    found.push_back(entry->arrivals.front());
  }
  return found;
}

void Handles::Consume(EFI_LOCATE_SEARCH_TYPE search, const void* key) {
  // Needs a Search with the same key to have just succeeded; otherwise the registration could be
  // null or its queue empty.
  if (search == ByRegisterNotify) FindRegistration(key)->arrivals.pop_front();
}

EFI_STATUS Handles::LocateHandle(EFI_LOCATE_SEARCH_TYPE search, const EFI_GUID* protocol,
                                 const void* key, size_t* size, EFI_HANDLE* buffer) {
  const auto found = Search(search, protocol, key);
  if (found.empty()) return EFI_NOT_FOUND;
  const EFI_STATUS status = CopyOut(ElementBytes(found), size, buffer);
  // When the copy fails, as for a buffer that is too small, the arrival stays queued for the
  // caller's next try.
  if (!Failed(status)) Consume(search, key);
  return status;
}

EFI_STATUS Handles::LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE search, const EFI_GUID* protocol,
                                       const void* key, size_t* count, EFI_HANDLE** buffer) {
  if (!count || !buffer) return EFI_INVALID_PARAMETER;
  *count = 0;
  *buffer = nullptr;
  const auto found = Search(search, protocol, key);
  if (found.empty()) return EFI_NOT_FOUND;
  Consume(search, key);
  return ReturnInPool(found, buffer, count);
}

EFI_STATUS Handles::LocateProtocol(const EFI_GUID* protocol, const void* key, void** interface) {
  if (!protocol || !interface) return EFI_INVALID_PARAMETER;
  *interface = nullptr;
  const auto search = key ? ByRegisterNotify : ByProtocol;
  const auto found = Search(search, protocol, key);
  if (found.empty()) return EFI_NOT_FOUND;
  Consume(search, key);
  *interface = Find(found.front(), *protocol);
  return EFI_SUCCESS;
}

EFI_STATUS Handles::LocateDevicePath(const EFI_GUID* protocol,
                                     const EFI_DEVICE_PATH_PROTOCOL** path, EFI_HANDLE* device) {
  if (!protocol || !path || !*path || !device) return EFI_INVALID_PARAMETER;
  // Looks for the longest device path that begins the wanted one, among handles with `protocol`.
  // For a wanted body of 30 bytes and matching paths of 12 and 22, the second wins and *path moves
  // on by 22 bytes, which leaves 8 to the caller.
  const ByteView wanted = PathBody(*path);
  std::optional<size_t> longest;
  for (EFI_HANDLE handle : With(*protocol)) {
    const auto* own_path = Find<EFI_DEVICE_PATH_PROTOCOL>(handle);
    if (!own_path) continue;
    const ByteView own = PathBody(own_path);
    // An empty `longest` compares less than any size, so the first match is taken even when it is
    // 0 bytes long. Of equally long paths the first created stays.
    if (own.size() > wanted.size() || own.size() <= longest) continue;
    // Comparing bytes is enough, since each node's header holds its length: a path of whole nodes
    // can only end where a node of the wanted path ends.
    if (!std::ranges::equal(own, wanted.first(own.size()))) continue;
    longest = own.size();
    *device = handle;
  }
  if (!longest) return EFI_NOT_FOUND;
  *path = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(wanted.data() + *longest);
  return EFI_SUCCESS;
}

// Every device is there from the start, so no driver is ever left to connect.
EFI_STATUS Handles::Connect(EFI_HANDLE controller, const EFI_HANDLE*,
                            const EFI_DEVICE_PATH_PROTOCOL* remaining_path, bool) {
  if (!handles_.contains(controller)) return EFI_INVALID_PARAMETER;
  // A remaining path with nothing in it asks for no child device, so there is nothing to do and
  // the call succeeds.
  return remaining_path && PathBody(remaining_path).empty() ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS Handles::Disconnect(EFI_HANDLE controller, EFI_HANDLE, EFI_HANDLE) {
  return handles_.contains(controller) ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

}  // namespace parlen::host
