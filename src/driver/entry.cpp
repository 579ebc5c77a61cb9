#include "driver/entry.h"

#include "board/drive_names.h"
#include "board/favorite_buttons.h"
#include "board/favorites.h"
#include "board/password_gate.h"
#include "board/screen_capture.h"
#include "boot/legacy_names.h"
#include "browser/form_browser.h"
#include "browser/setup_data.h"
#include "browser/variable_cache.h"
#include "driver/hook_table.h"
#include "graphics/console/text_screen.h"
#include "platform/decompress.h"
#include "platform/hardware.h"
#include "platform/hii_strings.h"
#include "platform/languages.h"
#include "platform/module_state.h"
#include "platform/post_state.h"
#include "post/boot_flow.h"
#include "post/enter_setup.h"
#include "post/hot_key_protocol.h"
#include "post/post_screen.h"
#include "post/post_services.h"
#include "post/sign_on.h"
#include "post/special_control.h"
#include "post/teardown_setup.h"
#include "tools/flash/flash_from_disk.h"
#include "uefi/services.h"
#include "ui/board_ui.h"
#include "ui/special_links.h"

namespace parlen {
namespace {

struct DriverRecord {
  EFI_HANDLE service_handle = nullptr;
  // As a configuration table under its own value, it says that such sections can be decoded.
  EFI_GUID lzh_section_guid = kLzhSectionGuid;
};

void PrepareSendForm() {
  LoadLanguageTable();
  UpdateBannerStrings();
  CloseHotKeyPollTimer();
}

// Gives the lower layers their ways up.
void ConnectLayers() {
  InstallHookTable(kHookTable);
  FormBrowser().host.prepare_screen = EnsurePostScreen;
  FormBrowser().host.prepare_setup = PrepareSendForm;
  FormBrowser().host.enter_setup = EnterSetup;
  FlowHost().check_password = CheckPasswordAtEntry;
  LegacyNaming().connector_name = GetSataPortName;
  static constexpr BoardHotKeyLookup kBoardHotKeys[] = {LookupFlashHotKey};
  FlowHost().board_hot_keys = kBoardHotKeys;
  SpecialLinks().run = RunSpecialControlAction;
  BoardUi() = {.capture_screen = HandleScreenCaptureKey,
               .toggle_favorite = ToggleFavorite,
               .filter_control_state = FilterFavoritesPage,
               .draw_buttons = DrawFavoriteButtons,
               .handle_buttons = HandleFavoriteButtons};
}

void LibraryConstructor(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  InitLibrary(image, system_table);
  EnableAcpiIo();
  BootServices().InstallConfigurationTable(&kLzhSectionGuid,
                                           &State<DriverRecord>().lzh_section_guid);
}

// Without them the driver still boots the machine.
void RegisterOwnStrings(EFI_HANDLE image) {
  const auto* package_list = HandleProtocol<EFI_HII_PACKAGE_LIST_PROTOCOL>(image);
  auto* database = LocateProtocol<EFI_HII_DATABASE_PROTOCOL>();
  EFI_HII_HANDLE handle = nullptr;
  if (package_list && database &&
      !Failed(database->NewPackageList(database, package_list, nullptr, &handle)))
    SetOwnHiiHandle(handle);
}

EFI_STATUS InstallServices() {
  EFI_HANDLE& handle = State<DriverRecord>().service_handle;
  if (const EFI_STATUS status = InstallProtocol(handle, PostServicesInterface()); Failed(status))
    return status;
  UninstallExistingFormBrowser();
  if (const EFI_STATUS status = InstallProtocol(handle, FormBrowserProtocol()); Failed(status))
    return status;
  return InstallProtocol(handle, BgrtInvalidateInterface());
}

EFI_STATUS SetupDriverEntry(EFI_HANDLE image) {
  RegisterOwnStrings(image);
  if (const EFI_STATUS status = LocateHiiProtocols(); Failed(status)) return status;
  AllocScreenBuffers();
  if (const EFI_STATUS status = LoadSetupData(image); Failed(status)) return TeardownSetup(status);
  if (const EFI_STATUS status = LoadVariableCache(); Failed(status)) return status;
  HookDriverEntry();
  SetPostState(PostState::kLoaded);
  if (const EFI_STATUS status = InstallServices(); Failed(status)) return status;
  return RegisterConsoleNotifies();
}

// Takes back everything through which the firmware could still reach the image.
void UndoDriverEntry() {
  UnregisterConsoleNotifies();
  UninstallPostHotKeyProtocol();
  if (EFI_HANDLE handle = State<DriverRecord>().service_handle) {
    UninstallProtocol(handle, BgrtInvalidateInterface());
    UninstallProtocol(handle, FormBrowserProtocol());
    UninstallProtocol(handle, PostServicesInterface());
    State<DriverRecord>().service_handle = nullptr;
  }
  if (EFI_HII_HANDLE strings = OwnHiiHandle()) {
    auto* database = LocateProtocol<EFI_HII_DATABASE_PROTOCOL>();
    database->RemovePackageList(database, strings);
    SetOwnHiiHandle(nullptr);
  }
  BootServices().InstallConfigurationTable(&kLzhSectionGuid, nullptr);
}

}  // namespace
}  // namespace parlen

using namespace parlen;

extern "C" EFI_STATUS EFIAPI _ModuleEntryPoint(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  // Records made before the entry belong to whoever made them.
  const StateMark before_entry = CurrentStateMark();
  LibraryConstructor(image, system_table);
  ConnectLayers();
  const EFI_STATUS status = SetupDriverEntry(image);
  if (Failed(status)) {
    UndoDriverEntry();
    // The firmware unloads an image whose entry fails; its records would stay in the pool.
    ReleaseStateSince(before_entry);
  }
  return status;
}
