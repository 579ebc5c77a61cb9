#include "virtual_board/settings_health.h"

#include "platform/device_path.h"
#include "platform/hii_strings.h"
#include "platform/module_state.h"
#include "platform/variables.h"
#include "resources/board_string_ids.h"
#include "uefi/driver_model.h"
#include "uefi/services.h"
#include "virtual_board/ifr_builder.h"
#include "virtual_board/settings.h"

namespace parlen::virtual_board {
namespace {

namespace text = board_strings;

constexpr EFI_GUID kDriverGuid = Guid("A3F1C86E-4D27-4B95-9C60-7E2B58D1F04A");
constexpr EFI_GUID kSettingsControllerGuid = Guid("19E7B5D2-C083-4F6A-B4E1-D59A3C7026F8");
constexpr EFI_GUID kBackupControllerGuid = Guid("F6480A9B-71CE-4352-8D3F-02B6E9C4A71D");
constexpr std::u16string_view kBackupName = u"SetupBackup";

struct Controller {
  explicit Controller(const EFI_GUID& guid)
      : path(AppendDevicePathNode(DevicePath(), HARDWARE_DEVICE_PATH, HW_VENDOR_DP,
                                  BytesOf(guid))) {}

  DevicePath path;
  EFI_HANDLE handle = nullptr;
};

struct SettingsHealthDriver {
  Controller settings{kSettingsControllerGuid};
  Controller backup{kBackupControllerGuid};
  EFI_HII_HANDLE strings = nullptr;
  std::u16string last_name;  // Callers of the name protocol do not own what they get.
};

SettingsHealthDriver& Driver() { return State<SettingsHealthDriver>(); }

struct Finding {
  bool healthy;
  EFI_STRING_ID message;
};

std::optional<Setup> ReadBackup() { return ReadVariableAs<Setup>(kBackupName, kVirtualBoardGuid); }

Finding ExamineSettings() {
  if (ReadSetupVariable()) return {true, text::kSettingsSound};
  return {false, text::kSettingsDamaged};
}

// An older backup is still a good one.
Finding ExamineBackup() {
  if (ReadBackup()) return {true, text::kBackupPresent};
  return {false, text::kBackupMissing};
}

bool Manages(EFI_HANDLE controller, EFI_HANDLE child) {
  return !child && controller &&
         (controller == Driver().settings.handle || controller == Driver().backup.handle);
}

// A list that ends with an empty entry; the caller frees it.
EFI_DRIVER_HEALTH_HII_MESSAGE* NewMessageList(EFI_STRING_ID message) {
  const EFI_DRIVER_HEALTH_HII_MESSAGE entries[2] = {{Driver().strings, message, 0}, {}};
  void* list = nullptr;
  if (Failed(BootServices().AllocatePool(EfiBootServicesData, sizeof entries, &list)))
    return nullptr;
  CopyBytes({static_cast<uint8_t*>(list), sizeof entries}, BytesOf(entries));
  return static_cast<EFI_DRIVER_HEALTH_HII_MESSAGE*>(list);
}

EFI_STATUS EFIAPI GetHealthStatus(EFI_DRIVER_HEALTH_PROTOCOL*, EFI_HANDLE controller,
                                  EFI_HANDLE child, EFI_DRIVER_HEALTH_STATUS* status,
                                  EFI_DRIVER_HEALTH_HII_MESSAGE** messages, EFI_HII_HANDLE*) {
  if (!status) return EFI_INVALID_PARAMETER;
  if (!controller) {
    // For a driver as a whole, the standard knows only these two.
    const bool healthy = ExamineSettings().healthy && ExamineBackup().healthy;
    *status = healthy ? EfiDriverHealthStatusHealthy : EfiDriverHealthStatusFailed;
    return EFI_SUCCESS;
  }
  if (!Manages(controller, child)) return EFI_UNSUPPORTED;
  const Finding finding =
      controller == Driver().backup.handle ? ExamineBackup() : ExamineSettings();
  *status = finding.healthy ? EfiDriverHealthStatusHealthy : EfiDriverHealthStatusRepairRequired;
  if (messages) *messages = NewMessageList(finding.message);
  return EFI_SUCCESS;
}

EFI_STATUS WriteBackup() {
  return WriteVariable(kBackupName, kVirtualBoardGuid, kStoredBootVariable,
                       BytesOf(CurrentSetup()));
}

EFI_STATUS EFIAPI Repair(EFI_DRIVER_HEALTH_PROTOCOL*, EFI_HANDLE controller, EFI_HANDLE child,
                         EFI_DRIVER_HEALTH_REPAIR_NOTIFY) {
  if (!Manages(controller, child)) return EFI_UNSUPPORTED;
  if (controller == Driver().backup.handle) return WriteBackup();
  if (ExamineSettings().healthy) return EFI_SUCCESS;
  // The damaged one may have other attributes, and could then not be overwritten.
  DeleteVariable(kSetupVariableName, kSetupVariableGuid);
  return WriteVariable(kSetupVariableName, kSetupVariableGuid, kStoredRuntimeVariable,
                       BytesOf(ReadBackup().value_or(DefaultSetup())));
}

EFI_STATUS GiveName(EFI_STRING_ID id, const char* language, const char16_t** name) {
  if (!language || !name) return EFI_INVALID_PARAMETER;
  Driver().last_name = GetHiiString(Driver().strings, id, language);
  *name = Driver().last_name.c_str();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetDriverName(EFI_COMPONENT_NAME2_PROTOCOL*, const char* language,
                                const char16_t** name) {
  return GiveName(text::kSettingsDriver, language, name);
}

EFI_STATUS EFIAPI GetControllerName(EFI_COMPONENT_NAME2_PROTOCOL*, EFI_HANDLE controller,
                                    EFI_HANDLE child, const char* language, const char16_t** name) {
  if (!Manages(controller, child)) return EFI_UNSUPPORTED;
  const bool is_backup = controller == Driver().backup.handle;
  return GiveName(is_backup ? text::kBackupController : text::kSettingsController, language, name);
}

constexpr EFI_DRIVER_HEALTH_PROTOCOL kHealth{GetHealthStatus, Repair};
constexpr EFI_COMPONENT_NAME2_PROTOCOL kNames{GetDriverName, GetControllerName, "en-US"};

}  // namespace

void InstallSettingsHealthDriver() {
  // The guard keeps a backup from its first start on, so a new machine is a healthy one; a backup
  // that is lost later is a fault to repair.
  const bool no_backup = ReadVariable(kBackupName, kVirtualBoardGuid).status() == EFI_NOT_FOUND;
  if (no_backup && ExamineSettings().healthy) WriteBackup();
  SettingsHealthDriver& driver = Driver();
  EFI_HII_DATABASE_PROTOCOL* database = Hii().database;
  const Bytes list = ifr::PackageList(kDriverGuid, text::Packages());
  EFI_HANDLE handle = nullptr;
  if (!database || Failed(InstallProtocol(driver.settings.handle, driver.settings.path.get())) ||
      Failed(InstallProtocol(driver.backup.handle, driver.backup.path.get())) ||
      Failed(InstallProtocol(handle, &kNames)) ||
      Failed(database->NewPackageList(
          database, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list.data()), handle,
          &driver.strings))) {
    return;
  }
  InstallProtocol(handle, &kHealth);
}

}  // namespace parlen::virtual_board
