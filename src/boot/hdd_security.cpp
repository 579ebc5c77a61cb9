#include "boot/hdd_security.h"

#include <algorithm>

#include "platform/buffer.h"
#include "platform/device_path.h"
#include "platform/hii_strings.h"
#include "platform/module_state.h"
#include "platform/print.h"
#include "platform/text.h"
#include "platform/variables.h"
#include "resources/string_ids.h"
#include "uefi/services.h"
#include "uefi/storage.h"

namespace parlen {
namespace {

using Service = HddSecurityProtocol;

constexpr size_t kModelLengthInShortName = 12;

struct HddTableState {
  // The records hold passwords, so no copy of them is ever dropped unwiped.
  void ReplaceStorage(Buffer<HddRecord> replacement) {
    for (HddRecord& record : storage) WipeBytes(MutableBytesOf(record));
    storage = std::move(replacement);
    table = storage.empty() ? nullptr : storage.data();
  }

  Buffer<HddRecord> storage;
  // The service has the addresses of these two.
  HddRecord* table = nullptr;
  uint16_t count = 0;

  std::vector<EFI_HANDLE> seen_handles;
  std::optional<uint32_t> ide_channel;  // Once set, names have the form of IDE mode.
  size_t current = 0;
  bool stopped = false;
};

HddTableState& Drives() { return State<HddTableState>(); }

// A password in the service's form, for the length of one call.
class PasswordArgument {
 public:
  explicit PasswordArgument(std::u16string_view text) {
    for (size_t i = 0; i < std::min(text.size(), kHddPasswordLength); ++i)
      password_[i] = static_cast<char>(ToUpperAscii(text[i]));
  }
  PasswordArgument(const PasswordArgument&) = delete;
  PasswordArgument& operator=(const PasswordArgument&) = delete;
  ~PasswordArgument() { WipeBytes(MutableBytesOf(password_)); }

  const HddPassword& get() const { return password_; }

 private:
  HddPassword password_{};
};

std::optional<uint16_t> ReadStatus(Service* service) {
  uint16_t status = 0;
  if (Failed(service->GetStatus(service, &status))) return std::nullopt;
  return status;
}

bool IsBehindPci(EFI_HANDLE handle) {
  const auto path = DevicePath::OfHandle(handle);
  return path && path->HasNode(HARDWARE_DEVICE_PATH, HW_PCI_DP);
}

std::u16string_view ModelName(const Service& service) {
  if (!service.device) return {};
  const HddControllerName* names =
      service.ide_mode ? service.device->ide_mode_names : service.device->names;
  return names ? TextOrEmpty(names->model) : u"";
}

void NameDrive(HddRecord& record) {
  const HddTableState& drives = Drives();
  std::u16string short_name =
      drives.ide_channel ? UnicodeSPrint(u"P%d", *drives.ide_channel)
                         : UnicodeSPrint(u"%s%d", GetOwnString(strings::kHddPrefix), drives.count);
  const std::u16string_view model = ModelName(*record.service);
  if (!model.empty()) (short_name += u':') += model.substr(0, kModelLengthInShortName);

  record.names_package = OwnHiiHandle();
  record.short_name = NewStringAllLanguages(OwnHiiHandle(), short_name).value_or(0);
  record.name =
      model.empty() ? record.short_name : NewStringAllLanguages(OwnHiiHandle(), model).value_or(0);
}

void AddDrive(EFI_HANDLE handle) {
  HddTableState& drives = Drives();
  auto* service = HandleProtocol<Service>(handle);
  if (!service) return;
  service->hdd_count = &drives.count;
  service->hdd_table = &drives.table;

  auto* info = HandleProtocol<EFI_DISK_INFO_PROTOCOL>(handle);
  if (!info || !IsBehindPci(handle)) return;
  if (service->ide_mode) {
    uint32_t channel = 0;
    uint32_t device = 0;
    if (Failed(info->WhichIde(info, &channel, &device))) return;
    drives.ide_channel = channel;
  }
  const auto status = ReadStatus(service);
  if (!status) return;

  HddRecord record{};
  record.service = service;
  record.locked = *status & Service::kLocked;
  NameDrive(record);
  drives.table[drives.count++] = record;
}

}  // namespace

uint16_t BuildHddTable() {
  HddTableState& drives = Drives();
  std::vector<EFI_HANDLE> handles = LocateHandles(Service::kGuid);
  for (EFI_HANDLE seen : drives.seen_handles) std::erase(handles, seen);
  if (handles.empty()) return drives.count;

  auto grown = Buffer<HddRecord>::Allocate(drives.count + handles.size());
  if (!grown) return drives.count;
  std::copy_n(drives.table, drives.count, grown->data());
  drives.ReplaceStorage(std::move(*grown));
  for (EFI_HANDLE handle : handles) {
    drives.seen_handles.push_back(handle);
    AddDrive(handle);
  }
  return drives.count;
}

HddRecord* GetHddRecord(size_t index) {
  if (Drives().count == 0) BuildHddTable();
  return index < Drives().count ? &Drives().table[index] : nullptr;
}

size_t CurrentHddIndex() { return Drives().current; }

std::optional<HddStatus> GetHddSecurityStatus(size_t index) {
  Drives().current = index;
  const HddRecord* record = GetHddRecord(index);
  if (!record) return std::nullopt;
  Service* service = record->service;
  const uint16_t bits = ReadStatus(service).value_or(0);
  HddStatus status{};
  status.supported = (bits & Service::kSupported) != 0;
  status.enabled = (bits & Service::kEnabled) != 0;
  status.locked = (bits & Service::kLocked) != 0;
  status.frozen = (bits & Service::kFrozen) != 0;

  uint32_t flags = 0;
  if (Failed(service->GetPasswordFlags(service, &flags))) return status;
  status.user_password_set = (flags & Service::kUserPasswordSet) != 0;
  status.master_password_set = (flags & Service::kMasterPasswordSet) != 0;
  status.show_master_password =
      status.locked || record->unlocked_as_master || !status.user_password_set;
  return status;
}

void PublishHddStatus(const HddStatus& status) {
  IdeSecDev variable{};
  variable.count = Drives().count;
  variable.status = status;
  WriteVariable(kHddSecurityVariableName, kHddSecurityVariableGuid, kVolatileBootVariable,
                BytesOf(variable));
}

bool NeedsCurrentHddPassword(size_t index, HddPasswordType type) {
  const auto status = GetHddSecurityStatus(index);
  return status && status->enabled &&
         (type == HddPasswordType::kUser || status->master_password_set);
}

EFI_STATUS UnlockHddWithPassword(size_t index, std::u16string_view text, HddPasswordType type) {
  const HddRecord* drive = GetHddRecord(index);
  if (!drive) return EFI_NOT_FOUND;
  const PasswordArgument password(text);
  if (Failed(drive->service->Unlock(drive->service, type, password.get().data())))
    return EFI_ACCESS_DENIED;
  // The service may have connected more drives, and so moved the table.
  if (HddRecord* record = GetHddRecord(index)) {
    record->password = password.get();
    record->unlocked_as_master |= type == HddPasswordType::kMaster;
  }
  return EFI_SUCCESS;
}

EFI_STATUS SetHddPassword(size_t index, std::u16string_view text, HddPasswordType type) {
  const HddRecord* record = GetHddRecord(index);
  if (!record) return EFI_NOT_FOUND;
  Service* service = record->service;
  const auto status = ReadStatus(service);
  if (!status) return EFI_DEVICE_ERROR;
  if (*status & Service::kLocked) return EFI_ACCESS_DENIED;
  const EFI_STATUS result =
      text.empty() ? service->DisablePassword(service, type, record->password.data())
                   : service->SetPassword(service, type, PasswordArgument(text).get().data(), 0);
  return Failed(result) ? EFI_ACCESS_DENIED : EFI_SUCCESS;
}

void StopHddSecurity() {
  HddTableState& drives = Drives();
  drives.stopped = true;
  drives.count = 0;
  drives.ReplaceStorage({});
  drives.seen_handles.clear();
  for (EFI_HANDLE handle : LocateHandles(Service::kGuid)) {
    if (auto* service = HandleProtocol<Service>(handle)) service->Stop(service);
  }
}

bool HddSecurityStopped() { return Drives().stopped; }

}  // namespace parlen
