// The HII database and string protocols. Package notifications arrive at notify priority with the
// database locked: it can be read then, but to change it is a fault.
#pragma once

#include <list>
#include <map>
#include <vector>

#include "host/binding.h"
#include "host/string_package.h"

namespace parlen::host {

class HiiDatabase : public EFI_HII_DATABASE_PROTOCOL, public EFI_HII_STRING_PROTOCOL {
 public:
  HiiDatabase();

  // The form packages, each with its header, of the lists that a driver registered.
  std::vector<ByteView> FormPackagesOf(EFI_HANDLE driver) const;

 private:
  class Lock;
  struct PackageList {
    EFI_GUID guid{};
    EFI_HANDLE driver = nullptr;
    // All but the strings.
    std::vector<Bytes> packages;
    std::vector<StringPackage> strings;

    std::vector<ByteView> AllPackages();
    StringPackage* StringsFor(const char* language);
    EFI_STRING_ID LastStringId();
  };
  struct Watcher {
    uint8_t package_type;
    size_t notify_type;
    EFI_HII_DATABASE_NOTIFY notify;
  };

  EFI_STATUS OnNew(const EFI_HII_PACKAGE_LIST_HEADER* header, EFI_HANDLE driver,
                   EFI_HII_HANDLE* handle);
  EFI_STATUS OnRemove(EFI_HII_HANDLE handle);
  EFI_STATUS OnUpdate(EFI_HII_HANDLE handle, const EFI_HII_PACKAGE_LIST_HEADER* header);
  EFI_STATUS OnList(uint8_t type, const EFI_GUID* guid, size_t* size, EFI_HII_HANDLE* handles);
  EFI_STATUS OnExport(EFI_HII_HANDLE handle, size_t* size, EFI_HII_PACKAGE_LIST_HEADER* buffer);
  EFI_STATUS OnRegister(uint8_t type, const EFI_GUID* guid, EFI_HII_DATABASE_NOTIFY notify,
                        size_t notify_type, EFI_HANDLE* registration);
  EFI_STATUS OnUnregister(EFI_HANDLE registration);
  EFI_STATUS OnGetDriver(EFI_HII_HANDLE handle, EFI_HANDLE* driver);
  EFI_STATUS OnNewString(EFI_HII_HANDLE handle, EFI_STRING_ID* id, const char* language,
                         const char16_t* language_name, const char16_t* text, const EFI_FONT_INFO*);
  EFI_STATUS OnGetString(const char* language, EFI_HII_HANDLE handle, EFI_STRING_ID id,
                         char16_t* text, size_t* size, EFI_FONT_INFO** font);
  EFI_STATUS OnSetString(EFI_HII_HANDLE handle, EFI_STRING_ID id, const char* language,
                         const char16_t* text, const EFI_FONT_INFO*);
  EFI_STATUS OnGetLanguages(EFI_HII_HANDLE handle, char* languages, size_t* size);

  PackageList* Find(EFI_HII_HANDLE handle);
  void AddPackages(EFI_HII_HANDLE handle, const std::vector<ByteView>& packages,
                   size_t notify_type);
  void RemovePackages(EFI_HII_HANDLE handle, uint8_t type);
  void Notify(EFI_HII_HANDLE handle, ByteView package, size_t notify_type);

  std::map<EFI_HII_HANDLE, PackageList> lists_;
  uintptr_t last_serial_ = 0;
  std::list<Watcher> watchers_;
  bool locked_ = false;
};

}  // namespace parlen::host
