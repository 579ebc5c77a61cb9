#include "virtual_board/forms/form_driver.h"

#include <array>

#include "platform/browser_data.h"
#include "platform/config_strings.h"
#include "platform/device_path.h"
#include "platform/events.h"
#include "platform/hii_strings.h"
#include "platform/module_state.h"
#include "platform/network_settings.h"
#include "platform/text.h"
#include "resources/setup_layout.h"
#include "uefi/services.h"
#include "uefi/vendor/board_browser.h"
#include "uefi/vendor/boot_flow.h"
#include "uefi/vendor/copy_driver.h"
#include "uefi/vendor/driver_download.h"
#include "uefi/vendor/fan_screen.h"
#include "uefi/vendor/mail.h"
#include "uefi/vendor/skyburn.h"
#include "uefi/vendor/storage_ports.h"
#include "virtual_board/default_stores.h"
#include "virtual_board/flash_library.h"
#include "virtual_board/forms/boot_slot_table.h"
#include "virtual_board/forms/favorites_list.h"
#include "virtual_board/forms/machine_facts.h"
#include "virtual_board/forms/profile_items.h"
#include "virtual_board/forms/setup_forms.h"
#include "virtual_board/forms/usb_keys.h"
#include "virtual_board/hii_popup.h"
#include "virtual_board/memory_info.h"
#include "virtual_board/settings.h"

namespace parlen::virtual_board {
namespace {

struct FormDriver {
  DevicePath path = AppendDevicePathNode(DevicePath(), HARDWARE_DEVICE_PATH, HW_VENDOR_DP,
                                         BytesOf(kVirtualBoardGuid));
  EFI_HII_HANDLE package = nullptr;
  Event setup_entry;
};

// Reading the facts takes time, so it is left until somebody can see them.
void RefreshFacts() {
  for (const Fact& fact : ReadMachineFacts()) {
    SetStringAllLanguages(State<FormDriver>().package, fact.string, fact.text);
  }
}

bool NamesVariable(const char16_t* config, const EFI_GUID& guid, std::u16string_view name) {
  const std::u16string header =
      u"GUID=" + EncodeConfigBytes(BytesOf(guid)) + u"&NAME=" + EncodeConfigName(name) + u"&";
  return ToUpperAscii(TextOrEmpty(config)).starts_with(ToUpperAscii(header));
}

// The password, when one is set, guards the detection. When the chipset's settings keep the disk
// power saver from switching the disks, it turns SATA hot plug on and detects at the next boot.
void RunIdlevaultDetection() {
  auto* idlevault = LocateProtocol<IdlevaultProtocol>();
  if (!idlevault) return;
  const std::u16string password(setup_layout::kIdlevaultPassword.name);
  if (idlevault->CheckPassword(password.c_str()) == EFI_SECURITY_VIOLATION ||
      idlevault->DetectDisks(1) != EFI_UNSUPPORTED) {
    return;
  }
  auto chipset = ReadVariableAs<ChipsetSetup>(kChipsetSetupName, kSetupVariableGuid);
  if (chipset) {
    chipset->sata_hot_plug = 1;
    WriteVariable(kChipsetSetupName, kSetupVariableGuid, kStoredRuntimeVariable, BytesOf(*chipset));
  }
  WriteVariable(kIdlevaultRequestName, kBoardVariableGuid, kStoredBootVariable,
                BytesOf(uint8_t{1}));
  RuntimeServices().ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
}

// The report that a support request sends, on the serial console, where a graphical setup leaves
// text alone.
void PrintSystemReport() {
  auto* browser = LocateProtocol<BoardBrowserProtocol>();
  auto* console = SystemTable().ConOut;
  char16_t* text = nullptr;
  if (!browser || !console || Failed(browser->GetSystemConfigurationText(&text)) || !text) return;
  std::u16string lines;
  for (const char16_t* c = text; *c; ++c) {
    if (*c == u'\n') lines += u'\r';
    lines += *c;
  }
  BootServices().FreePool(text);
  console->OutputString(console, lines.c_str());
}

bool NamesSetup(const char16_t* config) {
  return NamesVariable(config, kSetupVariableGuid, kSetupVariableName);
}

// The network settings are plain variables of their own.
bool NamesNetworkSettings(const char16_t* config) {
  return NamesVariable(config, kBoardVariableGuid, kNetConfigVariableName) ||
         NamesVariable(config, kBoardVariableGuid, kAutoSkyfetchVariableName);
}

// The support request's contact details are a plain NVRAM variable.
bool NamesMailItems(const char16_t* config) {
  return NamesVariable(config, RequestMailItemData::kGuid, RequestMailItemData::kName);
}

// The secure-boot key states that the driver keeps in a variable of their own, one byte a store.
constexpr size_t kKeyStores = 5;
bool NamesKeyStates(const char16_t* config) {
  return NamesVariable(config, setup_layout::kFormSetGuid, u"SecureVarPresent");
}

// Until the driver has looked at the keys, after a load of the defaults or a discard, their
// states are unknown.
EFI_STATUS ExtractKeyStates(const char16_t* request, const char16_t** progress,
                            char16_t** results) {
  const EFI_STATUS status = NvramExtractConfig(request, progress, results);
  if (status != EFI_NOT_FOUND) return status;
  constexpr uint8_t kUnknown = 0xFF;
  const std::array<uint8_t, kKeyStores> unknown = {kUnknown, kUnknown, kUnknown, kUnknown,
                                                   kUnknown};
  auto* routing = Hii().config_routing;
  return routing->BlockToConfig(routing, request, unknown.data(), unknown.size(), results,
                                progress);
}

// Lets the support-request form read the hardware monitor's readings from our strings.
void RunSupportRequest() {
  auto* form = LocateProtocol<MailFormProtocol>();
  if (!form) return;
  form->MonitorPackage = State<FormDriver>().package;
  form->RunMailForm();
}

EFI_STATUS EFIAPI ExtractConfig(EFI_HII_CONFIG_ACCESS_PROTOCOL*, const char16_t* request,
                                const char16_t** progress, char16_t** results) {
  if (!progress || !results) return EFI_INVALID_PARAMETER;
  *progress = request;
  if (NamesNetworkSettings(request)) return NvramExtractConfig(request, progress, results);
  if (NamesMailItems(request)) return NvramExtractConfig(request, progress, results);
  if (NamesKeyStates(request)) return ExtractKeyStates(request, progress, results);
  if (!NamesSetup(request)) return EFI_NOT_FOUND;
  const Setup setup = CurrentSetup();
  auto* routing = Hii().config_routing;
  return routing->BlockToConfig(routing, request, BytesOf(setup).data(), sizeof setup, results,
                                progress);
}

EFI_STATUS EFIAPI RouteConfig(EFI_HII_CONFIG_ACCESS_PROTOCOL*, const char16_t* configuration,
                              const char16_t** progress) {
  if (!configuration || !progress) return EFI_INVALID_PARAMETER;
  *progress = configuration;
  if (NamesNetworkSettings(configuration)) return NvramRouteConfig(configuration, progress);
  if (NamesMailItems(configuration) || NamesKeyStates(configuration))
    return NvramRouteConfig(configuration, progress);
  if (!NamesSetup(configuration)) return EFI_NOT_FOUND;
  Setup setup = CurrentSetup();
  size_t size = sizeof setup;
  auto* routing = Hii().config_routing;
  const EFI_STATUS status =
      routing->ConfigToBlock(routing, configuration, MutableBytesOf(setup).data(), &size, progress);
  if (Failed(status)) return status;
  return WriteVariable(kSetupVariableName, kSetupVariableGuid, kStoredRuntimeVariable,
                       BytesOf(setup));
}

EFI_STATUS EFIAPI Callback(EFI_HII_CONFIG_ACCESS_PROTOCOL*, EFI_BROWSER_ACTION action,
                           EFI_QUESTION_ID id, uint8_t, EFI_IFR_TYPE_VALUE*,
                           EFI_BROWSER_ACTION_REQUEST*) {
  if (action != EFI_BROWSER_ACTION_CHANGING) return EFI_UNSUPPORTED;
  if (RunProfileItem(question::kFirstProfileItem, id)) return EFI_SUCCESS;
  if (const int slot = id - question::kFirstBootSlot; slot >= 0 && slot < kBootSlotCount) {
    EditBootSlot(static_cast<uint8_t>(slot));
    return EFI_SUCCESS;
  }
  switch (id) {
    case question::kUpdateFromInternet:
      if (const auto* skyburn = LocateProtocol<SkyburnProtocol>()) {
        skyburn->RunSkyburn(State<FormDriver>().package, 1);
      }
      return EFI_SUCCESS;
    case question::kDownloadDrivers:
      if (const auto* download = LocateProtocol<DriverDownloadProtocol>()) {
        download->DownloadLanDriver();
      }
      return EFI_SUCCESS;
    case question::kDownloadSataDriver:
      if (const auto* download = LocateProtocol<DriverDownloadProtocol>()) {
        download->DownloadStorageDriver("sata");
      }
      return EFI_SUCCESS;
    case question::kCopyDriverFromCd:
      if (const auto* copy = LocateProtocol<CopyDriverProtocol>()) copy->CopySataDriver();
      return EFI_SUCCESS;
    case question::kReadAgain:
      RefreshFacts();
      return EFI_SUCCESS;
    case question::kFanScreen:
      if (auto* fans = LocateProtocol<FanScreenProtocol>()) fans->ShowFanScreen();
      return EFI_SUCCESS;
    case question::kRegisterUsbKeys:
    case question::kForgetUsbKeys:
      id == question::kRegisterUsbKeys ? RegisterUsbKeys() : ForgetUsbKeys();
      RefreshFacts();
      return EFI_SUCCESS;
    case question::kSupportRequest:
      RunSupportRequest();
      return EFI_SUCCESS;
    case question::kTimingbench:
      ShowMemoryTimings();
      return EFI_SUCCESS;
    case question::kFlashFromDisk:
      RunFlashFromDiskTool();
      return EFI_SUCCESS;
    case question::kBackupChipCopy:
      RunBackupChipCopyTool();
      return EFI_SUCCESS;
    case question::kBoardview:
      if (auto* browser = LocateProtocol<BoardBrowserProtocol>()) browser->RunBoardBrowser();
      return EFI_SUCCESS;
    case question::kSystemReport:
      PrintSystemReport();
      return EFI_SUCCESS;
    case question::kIdlevaultDetect:
      RunIdlevaultDetection();
      return EFI_SUCCESS;
    default:
      return EFI_UNSUPPORTED;
  }
}

constexpr EFI_HII_CONFIG_ACCESS_PROTOCOL kConfigAccess{ExtractConfig, RouteConfig, Callback};

}  // namespace

void PublishSetupForms() {
  if (Failed(LocateHiiProtocols())) return;
  FormDriver& driver = State<FormDriver>();
  EFI_HANDLE handle = nullptr;
  if (Failed(InstallProtocol(handle, driver.path.get())) ||
      Failed(InstallProtocol(handle, &kConfigAccess))) {
    return;
  }
  const ifr::Ifr forms = BuildSetupForms();
  SeedDefaultStores(forms);
  Bytes packages = ifr::FormPackage(forms);
  Append(packages, board_strings::Packages());
  const Bytes list = ifr::PackageList(setup_layout::kFormSetGuid, packages);
  auto* database = Hii().database;
  if (Failed(database->NewPackageList(
          database, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list.data()), handle,
          &driver.package))) {
    return;
  }
  InstallBootSlotTable(driver.package);
  InstallHiiPopupService(driver.package);
  InstallFavoritesList();
  if (auto watch = WatchProtocol(kSetupEnterEventGuid, RefreshFacts)) {
    driver.setup_entry = std::move(watch->event);
  }
}

}  // namespace parlen::virtual_board
