#include "browser/form_sets.h"

#include <algorithm>
#include <utility>

#include "browser/built_in_pages.h"
#include "browser/built_in_tables.h"
#include "browser/cross_references.h"
#include "browser/defaults.h"
#include "browser/driver_call.h"
#include "browser/form_set_parser.h"
#include "browser/page_visibility.h"
#include "browser/refresh_groups.h"
#include "browser/setup_tables.h"
#include "browser/variable_cache.h"
#include "browser/varstore_map.h"
#include "platform/buffer.h"
#include "platform/events.h"
#include "platform/hii_strings.h"
#include "platform/module_state.h"
#include "platform/variables.h"
#include "resources/setup_layout.h"
#include "uefi/services.h"

namespace parlen {
namespace {

// What became of the package list is seen from the database when the change is applied.
struct PackageChange {
  EFI_HII_HANDLE handle = nullptr;
  bool is_new = false;
};

struct FormSetWatch {
  FormSetWatch() = default;
  FormSetWatch(const FormSetWatch&) = delete;
  ~FormSetWatch() { Stop(); }

  void Stop() {
    for (const EFI_HANDLE registration : std::exchange(registrations, {})) {
      database->UnregisterPackageNotify(database, registration);
    }
  }

  std::optional<SendFormRequest> send_form;
  EFI_HII_DATABASE_PROTOCOL* database = nullptr;
  std::vector<EFI_HANDLE> registrations;
  std::vector<PackageChange> queue;  // One entry a handle, in the order of their first news.
  bool changed_by_driver_call = false;
  bool processing = false;
};

FormSetWatch& Watch() { return State<FormSetWatch>(); }

// The database is locked and in the middle of its change, and a caller may be walking the tables.
EFI_STATUS EFIAPI HiiPackageNotify(uint8_t, const EFI_GUID*, const EFI_HII_PACKAGE_HEADER*,
                                   EFI_HII_HANDLE handle, size_t type) {
  std::vector<PackageChange>& queue = Watch().queue;
  const auto queued = std::find_if(queue.begin(), queue.end(), [&](const PackageChange& change) {
    return change.handle == handle;
  });
  PackageChange& change =
      queued != queue.end() ? *queued : queue.emplace_back(PackageChange{handle});
  change.is_new |= type == EFI_HII_DATABASE_NOTIFY_NEW_PACK;
  Watch().changed_by_driver_call |= InBrowserCall();
  return EFI_SUCCESS;
}

std::vector<PackageChange> TakeQueue() {
  const RaisedPriority no_notification(TPL_NOTIFY);
  Watch().changed_by_driver_call = false;
  return std::exchange(Watch().queue, {});
}

EFI_STATUS WatchFormPackages() {
  FormSetWatch& watch = Watch();
  watch.database = Hii().database;
  if (!watch.database) return EFI_NOT_FOUND;
  for (const size_t type : {EFI_HII_DATABASE_NOTIFY_NEW_PACK, EFI_HII_DATABASE_NOTIFY_REMOVE_PACK,
                            EFI_HII_DATABASE_NOTIFY_ADD_PACK}) {
    EFI_HANDLE registration = nullptr;
    const EFI_STATUS status = watch.database->RegisterPackageNotify(
        watch.database, EFI_HII_PACKAGE_FORMS, nullptr, HiiPackageNotify, type, &registration);
    if (Failed(status)) return status;
    watch.registrations.push_back(registration);
  }
  return EFI_SUCCESS;
}

// For the database's services that answer a short buffer with the size, in bytes, that they need.
template <typename T, typename Fill>
Result<Buffer<T>> FetchSized(Fill fill) {
  EFI_HII_PACKAGE_LIST_HEADER no_room{};
  size_t size = 0;
  EFI_STATUS status = fill(&size, static_cast<void*>(&no_room));
  if (status == EFI_SUCCESS || status == EFI_NOT_FOUND) return Buffer<T>();
  if (status != EFI_BUFFER_TOO_SMALL) return Error{status};
  auto buffer = Buffer<T>::Allocate((size + sizeof(T) - 1) / sizeof(T));
  if (!buffer) return Error{EFI_OUT_OF_RESOURCES};
  status = fill(&size, buffer->data());
  if (Failed(status)) return Error{status};
  return std::move(*buffer);
}

Result<std::vector<EFI_HII_HANDLE>> CollectFormSetHandles() {
  if (SendFormActive()) return CurrentSendForm()->handles;
  EFI_HII_DATABASE_PROTOCOL* const database = Hii().database;
  const auto listed = FetchSized<uintptr_t>([&](size_t* size, void* buffer) {
    return database->ListPackageLists(database, EFI_HII_PACKAGE_TYPE_ALL, nullptr, size,
                                      static_cast<EFI_HII_HANDLE*>(buffer));
  });
  if (!listed) return listed.error();
  std::vector<EFI_HII_HANDLE> handles;
  for (const uintptr_t handle : *listed) {
    handles.push_back(reinterpret_cast<EFI_HII_HANDLE>(handle));
  }
  return handles;
}

// Empty when there is none, or the packages before it do not fit the list.
ByteView FindFormPackage(ByteView package_list) {
  const auto list = Load<EFI_HII_PACKAGE_LIST_HEADER>(package_list);
  if (!list) return {};
  ByteReader in(Slice(Slice(package_list, 0, list->PackageLength), sizeof(*list)));
  while (const auto header = Load<EFI_HII_PACKAGE_HEADER>(in.Rest())) {
    const auto package = in.Take(header->Length);
    if (!package || package->size() < sizeof(*header) || header->Type == EFI_HII_PACKAGE_END) break;
    if (header->Type == EFI_HII_PACKAGE_FORMS) return *package;
  }
  return {};
}

std::optional<FormSetRecord> ExportSetupFormSet(EFI_HII_HANDLE handle) {
  std::optional<FormSetRecord> row = ExportFormPackage(handle);
  if (row && !IsSetupFormsetClass(row->form_set)) row.reset();
  return row;
}

FormSetRecord* FindRow(EFI_HII_HANDLE handle) {
  for (FormSetRecord& row : Tables().form_sets) {
    if (row.handle == handle) return &row;
  }
  return nullptr;
}

void PublishDynamicPageCount() {
  constexpr setup_layout::Variable kCount = setup_layout::kDynamicPageCount;
  const uint64_t count = ListDynamicPages().size();
  WriteVariable(kCount.name, kCount.guid, kCount.attributes, BytesOf(count));
  RefreshCacheEntry(variable_index::kDynamicPageCount);
}

void ApplyChange(const PackageChange& change) {
  FormSetRecord* row = FindRow(change.handle);
  if (!row && !change.is_new) return;
  std::optional<FormSetRecord> current = ExportSetupFormSet(change.handle);
  if (!row && !current) return;

  const size_t old_variable_count = Tables().variables.size();
  if (!row) row = &Tables().form_sets.emplace_back();
  if (current) {
    current->parsed = row->parsed;
    *row = std::move(*current);
    ParseFormSet(*row);
  } else {
    *row = {change.handle};  // A later update of the list may bring forms again.
    RemoveFormSetPages(change.handle);
  }
  ResolveCrossReferences();
  if (!TabOrderTable().empty()) ApplyPageVisibilityRows();  // Both may have given a tab a parent.
  PublishDynamicPageCount();
  RefreshFormSetPages(change.handle, old_variable_count);
}

}  // namespace

std::optional<SendFormRequest>& CurrentSendForm() { return Watch().send_form; }

std::optional<FormSetRecord> ExportFormPackage(EFI_HII_HANDLE handle) {
  EFI_HII_DATABASE_PROTOCOL* const database = Hii().database;
  if (!database || !handle) return std::nullopt;  // A null handle would export every list.
  const auto list = FetchSized<uint8_t>([&](size_t* size, void* buffer) {
    return database->ExportPackageLists(database, handle, size,
                                        static_cast<EFI_HII_PACKAGE_LIST_HEADER*>(buffer));
  });
  if (!list) return std::nullopt;
  return ReadFormPackage(handle, FindFormPackage(list->bytes()));
}

EFI_STATUS ParseAllFormSets() {
  FreeSetupData();
  if (const EFI_STATUS status = WatchFormPackages(); Failed(status)) return status;
  const auto handles = CollectFormSetHandles();
  if (!handles) return handles.status();
  for (const EFI_HII_HANDLE handle : *handles) {
    auto row = FindRow(handle) ? std::nullopt : ExportSetupFormSet(handle);
    if (row) Tables().form_sets.push_back(std::move(*row));
  }
  LayOutBuiltInPages();
  for (FormSetRecord& row : Tables().form_sets) {
    if (!row.parsed) ParseFormSet(row);
  }
  ResolveCrossReferences();
  PublishDynamicPageCount();
  return EFI_SUCCESS;
}

void FreeSetupData() {
  Watch().Stop();
  DiscardHiiNotifications();
  CloseAllRefreshGroupEvents();
  RestoreBuiltInTables();
}

bool HiiNotifyPending() { return !Watch().queue.empty(); }

EFI_STATUS ProcessHiiNotifyQueue() {
  if (!HiiNotifyPending() || Watch().processing) return EFI_NOT_FOUND;
  Watch().processing = true;
  for (const PackageChange& change : TakeQueue()) ApplyChange(change);
  Watch().processing = false;
  return EFI_SUCCESS;
}

void FinishPageUpdates() {
  if (Watch().changed_by_driver_call) ProcessHiiNotifyQueue();
}

void DiscardHiiNotifications() { TakeQueue(); }

bool EnterStoresOfNewFormSets() {
  // Reading a store calls into its driver, which may publish more while this walks.
  std::vector<EFI_HII_HANDLE> handles;
  for (const PackageChange& change : Watch().queue) {
    if (change.is_new && !FindRow(change.handle)) handles.push_back(change.handle);
  }
  bool entered = false;
  for (const EFI_HII_HANDLE handle : handles) {
    const std::optional<FormSetRecord> row = ExportSetupFormSet(handle);
    if (!row) continue;
    const size_t old_variable_count = Tables().variables.size();
    const VarStoreMap stores(*row);
    for (size_t index = old_variable_count; GetVariableRecord(index); ++index) {
      RefreshCacheEntry(static_cast<VariableIndex>(index));
      entered = true;
    }
  }
  return entered;
}

std::optional<std::u16string> GetHiiDevicePathText(EFI_HII_HANDLE handle) {
  const auto* const to_text = LocateProtocol<EFI_DEVICE_PATH_TO_TEXT_PROTOCOL>();
  const EFI_HANDLE driver = FindFormDriver(handle);
  if (!to_text || !driver) return std::nullopt;
  const auto* const path = HandleProtocol<EFI_DEVICE_PATH_PROTOCOL>(driver);
  const PoolPtr<char16_t> text(path ? to_text->ConvertDevicePathToText(path, false, false)
                                    : nullptr);
  if (!text) return std::nullopt;
  return text.get();
}

}  // namespace parlen
