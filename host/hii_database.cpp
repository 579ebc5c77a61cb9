#include "host/hii_database.h"

#include <algorithm>
#include <utility>

#include "host/events.h"
#include "host/fault.h"
#include "host/handles.h"
#include "host/path_bytes.h"

namespace parlen::host {
namespace {

// Far from the numbers that are events and handles.
constexpr uintptr_t kFirstHiiHandle = uintptr_t{2} << 40;

uint8_t TypeOf(ByteView package) { return Load<EFI_HII_PACKAGE_HEADER>(package)->Type; }

bool HasType(ByteView package, uint8_t type) {
  return type == EFI_HII_PACKAGE_TYPE_ALL || TypeOf(package) == type;
}

Bytes MakePackage(uint8_t type, ByteView body) {
  const uint32_t length = sizeof(EFI_HII_PACKAGE_HEADER) + body.size();
  Bytes package = ToBytes(BytesOf(EFI_HII_PACKAGE_HEADER{length, type}));
  Append(package, body);
  return package;
}

// The packages before the end package; nothing when the list is malformed.
std::optional<std::vector<ByteView>> SplitPackages(const EFI_HII_PACKAGE_LIST_HEADER* list) {
  if (!list) return std::nullopt;
  const ByteView whole(reinterpret_cast<const uint8_t*>(list), list->PackageLength);
  ByteReader in(Slice(whole, sizeof *list));
  std::vector<ByteView> packages;
  while (const auto header = Load<EFI_HII_PACKAGE_HEADER>(in.Rest())) {
    if (header->Type == EFI_HII_PACKAGE_END) return packages;
    const auto package = in.Take(header->Length);
    if (!package || package->size() < sizeof *header) break;
    if (header->Type == EFI_HII_PACKAGE_STRINGS && !StringPackage::From(*package)) break;
    packages.push_back(*package);
  }
  return std::nullopt;
}

}  // namespace

class HiiDatabase::Lock {
 public:
  explicit Lock(HiiDatabase& database)
      : database_(database), was_locked_(std::exchange(database.locked_, true)) {
    if (was_locked_) Fault("the HII database is changed from inside a package notification");
  }
  ~Lock() { database_.locked_ = was_locked_; }
  explicit operator bool() const { return !was_locked_; }

 private:
  // Ends after the lock does, so the events that it held back may use the database.
  PriorityScope priority_{TPL_NOTIFY};
  HiiDatabase& database_;
  bool was_locked_;
};

std::vector<ByteView> HiiDatabase::PackageList::AllPackages() {
  std::vector<ByteView> all(packages.begin(), packages.end());
  for (StringPackage& package : strings) all.push_back(package.Encoded());
  return all;
}

StringPackage* HiiDatabase::PackageList::StringsFor(const char* language) {
  for (StringPackage& package : strings) {
    if (package.IsFor(language)) return &package;
  }
  return nullptr;
}

EFI_STRING_ID HiiDatabase::PackageList::LastStringId() {
  EFI_STRING_ID last = 0;
  for (StringPackage& package : strings) last = std::max(last, package.LastId());
  return last;
}

HiiDatabase::HiiDatabase() : EFI_HII_DATABASE_PROTOCOL{}, EFI_HII_STRING_PROTOCOL{} {
  BindMethod<&HiiDatabase::OnNew>(NewPackageList);
  BindMethod<&HiiDatabase::OnRemove>(RemovePackageList);
  BindMethod<&HiiDatabase::OnUpdate>(UpdatePackageList);
  BindMethod<&HiiDatabase::OnList>(ListPackageLists);
  BindMethod<&HiiDatabase::OnExport>(ExportPackageLists);
  BindMethod<&HiiDatabase::OnRegister>(RegisterPackageNotify);
  BindMethod<&HiiDatabase::OnUnregister>(UnregisterPackageNotify);
  BindMethod<&HiiDatabase::OnGetDriver>(GetPackageListHandle);
  BindMethod<&HiiDatabase::OnNewString>(NewString);
  BindMethod<&HiiDatabase::OnGetString>(GetString);
  BindMethod<&HiiDatabase::OnSetString>(SetString);
  BindMethod<&HiiDatabase::OnGetLanguages>(GetLanguages);
}

HiiDatabase::PackageList* HiiDatabase::Find(EFI_HII_HANDLE handle) {
  const auto found = lists_.find(handle);
  return found == lists_.end() ? nullptr : &found->second;
}

std::vector<ByteView> HiiDatabase::FormPackagesOf(EFI_HANDLE driver) const {
  std::vector<ByteView> forms;
  for (const auto& [handle, list] : lists_) {
    if (list.driver != driver) continue;
    for (const Bytes& package : list.packages) {
      if (TypeOf(package) == EFI_HII_PACKAGE_FORMS) forms.push_back(package);
    }
  }
  return forms;
}

void HiiDatabase::Notify(EFI_HII_HANDLE handle, ByteView package, size_t notify_type) {
  if (PowerIsOff()) return;
  const auto* header = reinterpret_cast<const EFI_HII_PACKAGE_HEADER*>(package.data());
  for (const Watcher& watcher : std::list(watchers_)) {
    if (watcher.package_type != header->Type || watcher.notify_type != notify_type) continue;
    watcher.notify(header->Type, nullptr, header, handle, notify_type);
  }
}

// Each package is announced as soon as it is in, before those that follow it are.
void HiiDatabase::AddPackages(EFI_HII_HANDLE handle, const std::vector<ByteView>& packages,
                              size_t notify_type) {
  PackageList& list = lists_.at(handle);
  for (const ByteView package : packages) {
    if (TypeOf(package) == EFI_HII_PACKAGE_STRINGS) {
      list.strings.push_back(*StringPackage::From(package));
    } else {
      list.packages.push_back(ToBytes(package));
    }
    Notify(handle, package, notify_type);
  }
}

void HiiDatabase::RemovePackages(EFI_HII_HANDLE handle, uint8_t type) {
  PackageList& list = lists_.at(handle);
  for (const ByteView package : list.AllPackages()) {
    if (HasType(package, type)) Notify(handle, package, EFI_HII_DATABASE_NOTIFY_REMOVE_PACK);
  }
  std::erase_if(list.packages, [type](const Bytes& package) { return HasType(package, type); });
  if (type == EFI_HII_PACKAGE_TYPE_ALL || type == EFI_HII_PACKAGE_STRINGS) list.strings.clear();
}

EFI_STATUS HiiDatabase::OnNew(const EFI_HII_PACKAGE_LIST_HEADER* header, EFI_HANDLE driver,
                              EFI_HII_HANDLE* result) {
  auto packages = SplitPackages(header);
  if (!packages || !result) return EFI_INVALID_PARAMETER;
  for (const auto& [handle, list] : lists_) {
    if (list.guid == header->PackageListGuid && list.driver == driver) return EFI_INVALID_PARAMETER;
  }
  const Lock lock(*this);
  if (!lock) return EFI_ACCESS_DENIED;
  const auto handle =
      reinterpret_cast<EFI_HII_HANDLE>(kFirstHiiHandle + ++last_serial_ * alignof(void*));
  lists_[handle] = {header->PackageListGuid, driver, {}, {}};
  AddPackages(handle, *packages, EFI_HII_DATABASE_NOTIFY_NEW_PACK);
  if (const auto* path = Handles::Instance().Find<EFI_DEVICE_PATH_PROTOCOL>(driver)) {
    const Bytes package = MakePackage(EFI_HII_PACKAGE_DEVICE_PATH, MakePath(NodesOf(path)));
    AddPackages(handle, {package}, EFI_HII_DATABASE_NOTIFY_NEW_PACK);
  }
  *result = handle;
  return EFI_SUCCESS;
}

EFI_STATUS HiiDatabase::OnRemove(EFI_HII_HANDLE handle) {
  if (!Find(handle)) return EFI_NOT_FOUND;
  const Lock lock(*this);
  if (!lock) return EFI_ACCESS_DENIED;
  RemovePackages(handle, EFI_HII_PACKAGE_TYPE_ALL);
  lists_.erase(handle);
  return EFI_SUCCESS;
}

EFI_STATUS HiiDatabase::OnUpdate(EFI_HII_HANDLE handle, const EFI_HII_PACKAGE_LIST_HEADER* header) {
  const auto packages = SplitPackages(header);
  if (!packages) return EFI_INVALID_PARAMETER;
  if (!Find(handle)) return EFI_NOT_FOUND;
  const Lock lock(*this);
  if (!lock) return EFI_ACCESS_DENIED;
  for (const ByteView package : *packages) RemovePackages(handle, TypeOf(package));
  AddPackages(handle, *packages, EFI_HII_DATABASE_NOTIFY_ADD_PACK);
  return EFI_SUCCESS;
}

EFI_STATUS HiiDatabase::OnList(uint8_t type, const EFI_GUID*, size_t* size,
                               EFI_HII_HANDLE* handles) {
  const auto has_type = [type](ByteView package) { return HasType(package, type); };
  std::vector<EFI_HII_HANDLE> found;
  for (auto& [handle, list] : lists_) {
    if (std::ranges::any_of(list.AllPackages(), has_type)) found.push_back(handle);
  }
  return found.empty() ? EFI_NOT_FOUND : CopyOut(ElementBytes(found), size, handles);
}

EFI_STATUS HiiDatabase::OnExport(EFI_HII_HANDLE wanted, size_t* size,
                                 EFI_HII_PACKAGE_LIST_HEADER* buffer) {
  if (wanted && !Find(wanted)) return EFI_NOT_FOUND;
  Bytes all;
  for (auto& [handle, list] : lists_) {
    if (wanted && handle != wanted) continue;
    const size_t start = all.size();
    all.resize(start + sizeof *buffer);
    for (const ByteView package : list.AllPackages()) Append(all, package);
    Append(all, MakePackage(EFI_HII_PACKAGE_END, {}));
    Store(all, start, EFI_HII_PACKAGE_LIST_HEADER{list.guid, uint32_t(all.size() - start)});
  }
  return CopyOut(all, size, buffer);
}

EFI_STATUS HiiDatabase::OnRegister(uint8_t type, const EFI_GUID*, EFI_HII_DATABASE_NOTIFY notify,
                                   size_t notify_type, EFI_HANDLE* registration) {
  if (!notify || !registration) return EFI_INVALID_PARAMETER;
  *registration = &watchers_.emplace_back(Watcher{type, notify_type, notify});
  return EFI_SUCCESS;
}

EFI_STATUS HiiDatabase::OnUnregister(EFI_HANDLE registration) {
  const auto is_it = [registration](const Watcher& watcher) { return &watcher == registration; };
  return watchers_.remove_if(is_it) ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS HiiDatabase::OnGetDriver(EFI_HII_HANDLE handle, EFI_HANDLE* driver) {
  const PackageList* list = Find(handle);
  if (!list || !driver) return EFI_INVALID_PARAMETER;
  *driver = list->driver;
  return EFI_SUCCESS;
}

EFI_STATUS HiiDatabase::OnNewString(EFI_HII_HANDLE handle, EFI_STRING_ID* id, const char* language,
                                    const char16_t* language_name, const char16_t* text,
                                    const EFI_FONT_INFO*) {
  if (!handle || !id || !language || !text) return EFI_INVALID_PARAMETER;
  PackageList* list = Find(handle);
  if (!list) return EFI_NOT_FOUND;
  const Lock lock(*this);
  if (!lock) return EFI_ACCESS_DENIED;
  StringPackage* package = list->StringsFor(language);
  if (!package) {
    if (!language_name) return EFI_INVALID_PARAMETER;
    package = &list->strings.emplace_back(language);
    package->Set(1, language_name);
  }
  const EFI_STRING_ID last = list->LastStringId();
  if (last == UINT16_MAX) return EFI_OUT_OF_RESOURCES;
  *id = last + 1;
  package->Set(*id, text);
  return EFI_SUCCESS;
}

EFI_STATUS HiiDatabase::OnGetString(const char* language, EFI_HII_HANDLE handle, EFI_STRING_ID id,
                                    char16_t* text, size_t* size, EFI_FONT_INFO** font) {
  if (!language || !handle || !id || !size || (*size && !text)) return EFI_INVALID_PARAMETER;
  PackageList* list = Find(handle);
  if (!list) return EFI_NOT_FOUND;
  if (font) *font = nullptr;
  StringPackage* package = list->StringsFor(language);
  if (const std::u16string* found = package ? package->Find(id) : nullptr) {
    return CopyOut(TerminatedBytes(*found), size, text);
  }
  const auto has_it = [id](StringPackage& other) { return other.Find(id) != nullptr; };
  return std::ranges::any_of(list->strings, has_it) ? EFI_INVALID_LANGUAGE : EFI_NOT_FOUND;
}

EFI_STATUS HiiDatabase::OnSetString(EFI_HII_HANDLE handle, EFI_STRING_ID id, const char* language,
                                    const char16_t* text, const EFI_FONT_INFO*) {
  if (!handle || !id || !language || !text) return EFI_INVALID_PARAMETER;
  PackageList* list = Find(handle);
  StringPackage* package = list ? list->StringsFor(language) : nullptr;
  if (!package || (id > package->LastId() && id > list->LastStringId())) return EFI_NOT_FOUND;
  const Lock lock(*this);
  if (!lock) return EFI_ACCESS_DENIED;
  package->Set(id, text);
  return EFI_SUCCESS;
}

EFI_STATUS HiiDatabase::OnGetLanguages(EFI_HII_HANDLE handle, char* languages, size_t* size) {
  if (!handle || !size || (*size && !languages)) return EFI_INVALID_PARAMETER;
  const PackageList* list = Find(handle);
  if (!list || list->strings.empty()) return EFI_NOT_FOUND;
  std::string tags;
  for (const StringPackage& package : list->strings) tags += package.language() + ';';
  tags.pop_back();
  return CopyOut(TerminatedBytes(tags), size, languages);
}

}  // namespace parlen::host
