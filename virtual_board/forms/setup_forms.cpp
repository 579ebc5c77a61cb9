#include "virtual_board/forms/setup_forms.h"

#include "boot/access.h"
#include "boot/hdd_security.h"
#include "browser/setup_actions.h"
#include "platform/network_settings.h"
#include "resources/setup_layout.h"
#include "uefi/vendor/mail.h"
#include "uefi/vendor/storage_ports.h"
#include "virtual_board/clear_jumpers.h"
#include "virtual_board/forms/profile_items.h"
#include "virtual_board/settings.h"

// A setting of the Setup variable, by the name of its field.
#define SETUP_FIELD(name) \
  Setting { StoreOf(layout::kSetup).At(offsetof(Setup, name)), uint8_t(DefaultSetup().name) }

namespace parlen::virtual_board {
namespace {

using namespace ifr;
namespace layout = setup_layout;
namespace text = board_strings;

struct Setting {
  Field field;
  uint8_t standard;
};

constexpr Limits kPasswordLimits{3, kPasswordLength};
constexpr Limits kDrivePasswordLimits{1, kHddPasswordLength};
constexpr Limits kIdlevaultPasswordLimits{3, kIdlevaultPasswordLength};
constexpr Store kJumpers{.id = 0x100,
                         .guid = kVirtualBoardGuid,
                         .name = kClearJumpersName,
                         .size = sizeof(ClearJumpers),
                         .attributes = kStoredBootVariable};
// What the user typed into the support-request form; its tool reads it through the browser.
constexpr Store kMailItems{.id = 0x103,
                           .guid = RequestMailItemData::kGuid,
                           .name = "RequestMailItemData",
                           .size = sizeof(RequestMailItemData)};

// The hardware monitor's labels, each followed by its reading: the support request finds a
// reading as the string after its label.
constexpr EFI_STRING_ID kMonitorLabels[] = {text::kMonitorBoardTemperature,
                                            text::kMonitorCpuTemperature,
                                            text::kMonitorSystemTemperature3,
                                            text::kMonitorCpuFan1,
                                            text::kMonitorCpuFan2,
                                            text::kMonitorChassisFan1,
                                            text::kMonitorChassisFan3,
                                            text::kMonitorChassisFan2,
                                            text::kMonitorPowerFan,
                                            text::kMonitorCpuInputVoltage,
                                            text::kMonitorDramVoltage,
                                            text::kMonitor12V,
                                            text::kMonitorVin2,
                                            text::kMonitor1V05,
                                            text::kMonitor3V30};
static_assert(text::kMonitorBoardTemperatureReading == text::kMonitorBoardTemperature + 1 &&
              text::kMonitorCpuFan1Reading == text::kMonitorCpuFan1 + 1 &&
              text::kMonitorChassisFan1Reading == text::kMonitorChassisFan1 + 1 &&
              text::kMonitor3V30Reading == text::kMonitor3V30 + 1);

// The network settings, which the update from the internet reads.
constexpr Store kNetConfig{.id = 0x101,
                           .guid = kBoardVariableGuid,
                           .name = "NetConfigData",
                           .size = sizeof(NetConfigData)};
constexpr Store kSchedule{
    .id = 0x102, .guid = kBoardVariableGuid, .name = "AutoSkyfetch", .size = sizeof(AutoSkyfetch)};
// The state of each secure-boot key store, which the driver finds after a load of the defaults or
// a discard: one byte each for dbx, dbt, db, KEK and PK.
constexpr Store kKeyStates{
    .id = 0x104, .guid = layout::kFormSetGuid, .name = "SecureVarPresent", .size = 5};

Field Word(const layout::Variable& variable) { return StoreOf(variable).At(0, sizeof(uint16_t)); }

Expression IsUser() { return Is(question::kSystemAccess, 1); }

Ifr ForAdministrator(const Ifr& items) { return GrayOutIf(IsUser(), items); }

// The driver repeats the item as often as the question counts.
Ifr ForEach(EFI_QUESTION_ID count, const Ifr& item) {
  constexpr uint16_t kEveryElement = 0xFFFF;
  return SuppressIf(Is(count, kEveryElement), item);
}

Ifr Section(EFI_STRING_ID heading) { return {Subtitle(text::kSeparator), Subtitle(heading)}; }

Ifr Variables() {
  Ifr stores;
  for (const auto& variable :
       {layout::kSetup, layout::kPlatformLang, layout::kTimeout, layout::kVyxParlenSetup,
        layout::kBootOrder, layout::kLegacyDevOrder, layout::kBootManager, layout::kBootNowCount,
        layout::kLegacyDev, layout::kLegacyGroup, layout::kIDESecDev}) {
    stores += VarStore(StoreOf(variable));
  }
  for (const auto& variable :
       {layout::kSystemAccess, layout::kDynamicPageCount, layout::kDriverHealthCount,
        layout::kDrvHealthCtrlCnt, layout::kDriverManager, layout::kDriverOrder,
        layout::kExitSelector, layout::kIdlevaultPassword}) {
    stores += EfiVarStore(StoreOf(variable));
  }
  return {stores,
          EfiVarStore(kJumpers),
          VarStore(kNetConfig),
          VarStore(kSchedule),
          VarStore(kMailItems),
          VarStore(kKeyStates),
          ProfileVarStores()};
}

// Conditions can reach a variable only through a question.
Ifr HiddenCounters() {
  const auto counter = [](EFI_QUESTION_ID id, Field field) {
    return Numeric({id, 0, 0, field}, {0, field.width == 1 ? uint64_t{UINT8_MAX} : UINT16_MAX});
  };
  const auto drive_flag = [&](EFI_QUESTION_ID id, size_t offset) {
    const Store drives = StoreOf(layout::kIDESecDev);
    return counter(id, drives.At(offsetof(IdeSecDev, status) + offset, sizeof(uint16_t)));
  };
  return Hidden({
      counter(question::kSystemAccess, StoreOf(layout::kSystemAccess).At(0)),
      counter(question::kExitSelector, Word(layout::kExitSelector)),
      counter(question::kBootManager, Word(layout::kBootManager)),
      counter(question::kBootNowCount, Word(layout::kBootNowCount)),
      counter(question::kDriverManager, Word(layout::kDriverManager)),
      counter(question::kLegacyDev, Word(layout::kLegacyDev)),
      counter(question::kLegacyGroup, Word(layout::kLegacyGroup)),
      counter(question::kDynamicPageCount, Word(layout::kDynamicPageCount)),
      counter(question::kHealthDriverCount, Word(layout::kDriverHealthCount)),
      counter(question::kHealthControllerCount, Word(layout::kDrvHealthCtrlCnt)),
      counter(question::kDriveCount, Word(layout::kIDESecDev)),
      drive_flag(question::kDriveEnabled, offsetof(HddStatus, enabled)),
      drive_flag(question::kDriveLocked, offsetof(HddStatus, locked)),
      drive_flag(question::kDriveFrozen, offsetof(HddStatus, frozen)),
      drive_flag(question::kDriveHasMaster, offsetof(HddStatus, master_password_set)),
      drive_flag(question::kDriveShowsMaster, offsetof(HddStatus, show_master_password)),
  });
}

// Gives each question an id of its own, also one that stands on two pages.
class Pages {
 public:
  // In the order of resources/setup_data.toml.
  Ifr All() {
    return {Root(),
            LegacyGroupOrder(),
            Main(),
            Favorites(),
            Performance(),
            Advanced(),
            Tools(),
            Monitor(),
            Security(),
            Boot(),
            Exit(),
            DriverHealth(),
            ControllerHealth(),
            BootPicker(),
            DriveSecurity(),
            Network(),
            SecureBootKeys()};
  }

 private:
  Question Ask(EFI_STRING_ID prompt, EFI_STRING_ID help, Field field = {}, uint8_t flags = 0) {
    return {next_id_++, prompt, help, field, flags};
  }

  Ifr Link(EFI_STRING_ID prompt, EFI_STRING_ID help, EFI_FORM_ID form) {
    return Ref(Ask(prompt, help), {form});
  }

  // For what the board reads once, as it starts.
  Ifr Switch(EFI_STRING_ID prompt, EFI_STRING_ID help, Setting setting) {
    return Checkbox(Ask(prompt, help, setting.field, kResetRequired), Default(setting.standard));
  }

  // The driver fills in the options.
  Ifr ListEntry(EFI_STRING_ID prompt, EFI_STRING_ID help, const layout::Variable& list) {
    return OneOf(Ask(prompt, help, Word(list)), Option(text::kDisabled, 0));
  }

  // The driver acts on an item under a condition that compares the exit selector with an action.
  Ifr ExitItem(EFI_STRING_ID prompt, EFI_STRING_ID help, ExitAction action) {
    return SuppressIf(Is(question::kExitSelector, static_cast<uint16_t>(action)),
                      Link(prompt, help, layout::kExitForm));
  }

  Ifr Root() {
    Ifr tabs;
    for (const EFI_FORM_ID tab :
         {layout::kMainForm, layout::kPerformanceForm, layout::kAdvancedForm, layout::kToolsForm,
          layout::kMonitorForm, layout::kSecurityForm, layout::kBootForm, layout::kExitForm}) {
      tabs += Link(text::kFormSetTitle, text::kFormSetTitleHelp, tab);
    }
    return Form(
        layout::kRootForm, text::kFormSetTitle,
        {HiddenCounters(),
         ListEntry(text::kSystemLanguage, text::kSystemLanguageHelp, layout::kPlatformLang), tabs});
  }

  Ifr FirstPageSetting() {
    const Setting setting = SETUP_FIELD(first_page);
    return OneOf(
        Ask(text::kFirstPage, text::kFirstPageHelp, setting.field),
        {Option(text::kMainTab, 0), Option(text::kPerformanceTab, 1), Option(text::kAdvancedTab, 2),
         Option(text::kToolsTab, 3), Option(text::kMonitorTab, 4), Option(text::kSecurityTab, 6),
         Option(text::kBootTab, 5), Option(text::kExitTab, 7), Option(text::kFavoritesPage, 8),
         Default(setting.standard)});
  }

  Ifr Main() {
    return Form(
        layout::kMainForm, text::kMainTab,
        {
            Subtitle(text::kFirmwareHeading),
            Text(text::kFirmwareVendor, text::kFirmwareVendorHelp, text::kFirmwareVendorValue),
            Text(text::kFirmwareVersion, text::kFirmwareVersionHelp, text::kFirmwareVersionValue),
            Text(text::kUefiVersion, text::kUefiVersionHelp, text::kUefiVersionValue),
            Section(text::kProcessorHeading),
            Text(text::kProcessorValue, text::kProcessorHelp),
            Section(text::kMemoryHeading),
            Text(text::kTotalMemory, text::kTotalMemoryHelp, text::kTotalMemoryValue),
            Section(text::kSetupHeading),
            SuppressIf(IsUser(),
                       Text(text::kAccessLevel, text::kAccessLevelHelp, text::kAdministrator)),
            SuppressIf(!IsUser(), Text(text::kAccessLevel, text::kAccessLevelHelp, text::kUser)),
            FirstPageSetting(),
            Hidden(Link(text::kFavoritesPage, text::kFavoritesPageHelp, layout::kFavoritesForm)),
        });
  }

  Ifr Favorites() {
    return Form(layout::kFavoritesForm, text::kFavoritesPage,
                {Subtitle(text::kFavoritesHint), FirstPageSetting(), InputSettings(),
                 StartSettings(), BootDeviceSettings()});
  }

  static Ifr Performance() {
    return Form(
        layout::kPerformanceForm, text::kPerformanceTab,
        {
            Subtitle(text::kProcessorHeading),
            Text(text::kProcessorVendor, text::kProcessorVendorHelp, text::kProcessorVendorValue),
            Text(text::kProcessorModel, text::kProcessorModelHelp, text::kProcessorModelValue),
            Text(text::kProcessorSpeed, text::kProcessorSpeedHelp, text::kProcessorSpeedValue),
            Text(text::kProcessorFeatures, text::kProcessorFeaturesHelp,
                 text::kProcessorFeaturesValue),
            Text(text::kProcessorAddressBits, text::kProcessorAddressBitsHelp,
                 text::kProcessorAddressBitsValue),
            Subtitle(text::kSeparator),
            Text(text::kFixedClocks),
        });
  }

  Ifr InputSettings() {
    const Setting speed = SETUP_FIELD(double_click_time);
    return {
        Switch(text::kPointer, text::kPointerHelp, SETUP_FIELD(pointer)),
        OneOf(Ask(text::kDoubleClick, text::kDoubleClickHelp, speed.field, kResetRequired),
              {Option(text::kSlow, 8), Option(text::kNormal, 4), Option(text::kFast, 2),
               Default(speed.standard)}),
        Switch(text::kNumLock, text::kNumLockHelp, SETUP_FIELD(num_lock)),
    };
  }

  // The driver finds these five by their English prompts and shows them as one item.
  Ifr WakeAlarmSettings() {
    const auto number = [this](EFI_STRING_ID prompt, EFI_STRING_ID help, Setting setting,
                               uint64_t most) {
      return Numeric(Ask(prompt, help, setting.field), {0, most, 1}, Default(setting.standard));
    };
    const Setting enabled = SETUP_FIELD(wake_alarm.enabled);
    return {
        OneOf(Ask(text::kAlarmPowerOn, text::kAlarmPowerOnHelp, enabled.field),
              {Option(text::kDisabled, 0), Option(text::kEnabled, 1), Default(enabled.standard)}),
        number(text::kAlarmDate, text::kAlarmDateHelp, SETUP_FIELD(wake_alarm.day), 31),
        number(text::kAlarmHour, text::kAlarmHourHelp, SETUP_FIELD(wake_alarm.hour), 23),
        number(text::kAlarmMinute, text::kAlarmMinuteHelp, SETUP_FIELD(wake_alarm.minute), 59),
        number(text::kAlarmSecond, text::kAlarmSecondHelp, SETUP_FIELD(wake_alarm.second), 59),
    };
  }

  Ifr Advanced() {
    return Form(layout::kAdvancedForm, text::kAdvancedTab,
                {
                    Subtitle(text::kInputHeading),
                    InputSettings(),
                    Section(text::kPowerHeading),
                    WakeAlarmSettings(),
                    Section(text::kDevicesHeading),
                    ForAdministrator(ForEach(
                        question::kDynamicPageCount,
                        Link(text::kDriverForms, text::kDriverFormsHelp, layout::kAdvancedForm))),
                });
  }

  Ifr Tools() {
    return Form(
        layout::kToolsForm, text::kToolsTab,
        {
            Subtitle(text::kDiagnosticsHeading),
            ForAdministrator(
                Link(text::kDriverHealth, text::kDriverHealthHelp, layout::kDriverHealthForm)),
            Ref({question::kFanScreen, text::kFanScreen, text::kFanScreenHelp, {}, kInteractive},
                {layout::kToolsForm}),
            Ref({question::kTimingbench,
                 text::kTimingbench,
                 text::kTimingbenchHelp,
                 {},
                 kInteractive},
                {layout::kToolsForm}),
            Ref({question::kBoardview, text::kBoardview, text::kBoardviewHelp, {}, kInteractive},
                {layout::kToolsForm}),
            Ref({question::kSystemReport,
                 text::kSystemReport,
                 text::kSystemReportHelp,
                 {},
                 kInteractive},
                {layout::kToolsForm}),
            Section(text::kStorageHeading),
            ForAdministrator(Ref({question::kIdlevaultDetect,
                                  text::kIdlevaultDetect,
                                  text::kIdlevaultDetectHelp,
                                  {},
                                  kInteractive},
                                 {layout::kToolsForm})),
            Text(text::kDrives, text::kDrivesHelp, text::kDrivesValue),
            Text(text::kVolumes, text::kVolumesHelp, text::kVolumesValue),
            Section(text::kProfilesHeading),
            ProfileItems(question::kFirstProfileItem, layout::kToolsForm),
            Section(text::kFirmwareUpdateHeading),
            ForAdministrator(Ref({question::kFlashFromDisk,
                                  text::kFlashFromDisk,
                                  text::kFlashFromDiskHelp,
                                  {},
                                  kInteractive},
                                 {layout::kToolsForm})),
            ForAdministrator(Ref({question::kBackupChipCopy,
                                  text::kBackupChipCopy,
                                  text::kBackupChipCopyHelp,
                                  {},
                                  kInteractive},
                                 {layout::kToolsForm})),
            ForAdministrator(Ref({question::kUpdateFromInternet,
                                  text::kUpdateFromInternet,
                                  text::kUpdateFromInternetHelp,
                                  {},
                                  kInteractive},
                                 {layout::kToolsForm})),
            ForAdministrator(
                Link(text::kNetworkPage, text::kNetworkPageHelp, layout::kNetworkForm)),
            ForAdministrator(Ref({question::kDownloadDrivers,
                                  text::kDownloadDrivers,
                                  text::kDownloadDriversHelp,
                                  {},
                                  kInteractive},
                                 {layout::kToolsForm})),
            ForAdministrator(Ref({question::kDownloadSataDriver,
                                  text::kDownloadSataDriver,
                                  text::kDownloadSataDriverHelp,
                                  {},
                                  kInteractive},
                                 {layout::kToolsForm})),
            ForAdministrator(Ref({question::kCopyDriverFromCd,
                                  text::kCopyDriverFromCd,
                                  text::kCopyDriverFromCdHelp,
                                  {},
                                  kInteractive},
                                 {layout::kToolsForm})),
            Section(text::kSupportHeading),
            Ref({question::kSupportRequest,
                 text::kSupportRequest,
                 text::kSupportRequestHelp,
                 {},
                 kInteractive},
                {layout::kToolsForm}),
        });
  }

  Ifr Network() {
    const Field server = kNetConfig.At(offsetof(NetConfigData, download_server));
    const Field mode = kSchedule.At(offsetof(AutoSkyfetch, mode));
    return Form(layout::kNetworkForm, text::kNetworkPage,
                {
                    Subtitle(text::kNetworkPage),
                    OneOf(Ask(text::kDownloadServer, text::kDownloadServerHelp, server),
                          {Option(text::kDownloadServer1, 0), Option(text::kDownloadServer2, 1),
                           Option(text::kDownloadServer3, 2), Option(text::kDownloadServer4, 3),
                           Option(text::kAutomaticServer, kAutomaticDownloadServer), Default(0)}),
                    OneOf(Ask(text::kUpdateSchedule, text::kUpdateScheduleHelp, mode),
                          {Option(text::kScheduleOff, uint8_t(AutoSkyfetchMode::kOff)),
                           Option(text::kScheduleMonthly, uint8_t(AutoSkyfetchMode::kMonthly)),
                           Option(text::kScheduleWeekly, uint8_t(AutoSkyfetchMode::kWeekly)),
                           Option(text::kScheduleEveryBoot, uint8_t(AutoSkyfetchMode::kEveryBoot)),
                           Default(0)}),
                });
  }

  Ifr DriverHealth() {
    return Form(
        layout::kDriverHealthForm, text::kDriverHealth,
        ForEach(question::kHealthDriverCount,
                Link(text::kHealthDriver, text::kHealthDriverHelp, layout::kControllerHealthForm)));
  }

  Ifr ControllerHealth() {
    return Form(layout::kControllerHealthForm, text::kControllerHealthPage,
                ForEach(question::kHealthControllerCount,
                        Link(text::kHealthController, text::kHealthControllerHelp,
                             layout::kControllerHealthForm)));
  }

  static Ifr Monitor() {
    return Form(
        layout::kMonitorForm, text::kMonitorTab,
        {
            Subtitle(text::kMemoryHeading),
            Text(text::kTotalMemory, text::kTotalMemoryHelp, text::kTotalMemoryValue),
            Text(text::kFreeMemory, text::kFreeMemoryHelp, text::kFreeMemoryValue),
            Section(text::kSettingsStoreHeading),
            Text(text::kStoreUsed, text::kStoreUsedHelp, text::kStoreUsedValue),
            Text(text::kStoreFree, text::kStoreFreeHelp, text::kStoreFreeValue),
            Subtitle(text::kSeparator),
            Ref({question::kReadAgain, text::kReadAgain, text::kReadAgainHelp, {}, kInteractive},
                {layout::kMonitorForm}),
            Section(text::kHardwareMonitorHeading),
            HardwareMonitor(),
        });
  }

  static Ifr HardwareMonitor() {
    Ifr readings;
    for (const EFI_STRING_ID label : kMonitorLabels) readings += Text(label, 0, label + 1);
    return readings;
  }

  Ifr Security() {
    const Store engine = StoreOf(layout::kVyxParlenSetup);
    const Setting check = SETUP_FIELD(password_check);
    return Form(
        layout::kSecurityForm, text::kSecurityTab,
        {
            Subtitle(text::kPasswordsHeading),
            ForAdministrator(
                Password(Ask(text::kAdministratorPassword, text::kAdministratorPasswordHelp,
                             engine.At(offsetof(VyxParlenSetup, administrator_password))),
                         kPasswordLimits)),
            Password(Ask(text::kUserPassword, text::kUserPasswordHelp,
                         engine.At(offsetof(VyxParlenSetup, user_password))),
                     kPasswordLimits),
            ForAdministrator(
                OneOf(Ask(text::kPasswordCheck, text::kPasswordCheckHelp, check.field),
                      {Option(text::kAtSetup, uint8_t(PasswordCheck::kAtSetup)),
                       Option(text::kAtEveryBoot, uint8_t(PasswordCheck::kAtEveryBoot)),
                       Default(check.standard)})),
            Section(text::kDrivePasswordsHeading),
            SuppressIf(ValueOf(question::kDriveCount) > Number(0), Text(text::kNoSecureDrive)),
            ForAdministrator(ForEach(
                question::kDriveCount,
                Link(text::kSecureDrive, text::kSecureDriveHelp, layout::kDriveSecurityForm))),
            Section(text::kUsbKeysHeading),
            UsbKeyItems(),
            Section(text::kJumpersHeading),
            Jumpers(),
            Section(text::kSecureBootHeading),
            Link(text::kSecureBootKeys, text::kSecureBootKeysHelp, layout::kSecureBootKeysForm),
            Section(text::kIdlevaultHeading),
            ForAdministrator(Password(Ask(text::kIdlevaultPassword, text::kIdlevaultPasswordHelp,
                                          StoreOf(layout::kIdlevaultPassword).At(0)),
                                      kIdlevaultPasswordLimits)),
        });
  }

  // Shown as they are; the keys themselves are the secure-boot driver's to change.
  Ifr SecureBootKeys() {
    struct Key {
      EFI_STRING_ID prompt;
      size_t offset;
    };
    constexpr Key kKeys[] = {{text::kPlatformKey, 4},
                             {text::kKeyExchangeKeys, 3},
                             {text::kAllowedSignatures, 2},
                             {text::kTimestampSignatures, 1},
                             {text::kForbiddenSignatures, 0}};
    Ifr items = {Subtitle(text::kSecureBootKeys)};
    for (const Key& key : kKeys) {
      items += OneOf(
          Ask(key.prompt, text::kKeyStateHelp, kKeyStates.At(key.offset), kReadOnly),
          {Option(text::kKeyAbsent, 0), Option(text::kKeyPresent, 1), Option(text::kKeyDefault, 2),
           Option(text::kKeyDefaultAndMore, 3), Option(text::kKeyNotChecked, 0xFF)});
    }
    return Form(layout::kSecureBootKeysForm, text::kSecureBootKeys, items);
  }

  static Ifr UsbKeyItems() {
    const auto command = [](EFI_QUESTION_ID id, EFI_STRING_ID prompt, EFI_STRING_ID help) {
      return ForAdministrator(Ref({id, prompt, help, {}, kInteractive}, {layout::kSecurityForm}));
    };
    return {
        Text(text::kUsbKeys, text::kUsbKeysHelp, text::kUsbKeysValue),
        command(question::kRegisterUsbKeys, text::kRegisterUsbKeys, text::kRegisterUsbKeysHelp),
        command(question::kForgetUsbKeys, text::kForgetUsbKeys, text::kForgetUsbKeysHelp),
    };
  }

  Ifr Jumpers() {
    return ForAdministrator({
        Switch(text::kClearPasswords, text::kClearPasswordsHelp,
               {kJumpers.At(offsetof(ClearJumpers, passwords)), false}),
        Switch(text::kClearSettings, text::kClearSettingsHelp,
               {kJumpers.At(offsetof(ClearJumpers, settings)), false}),
    });
  }

  // The driver fills the variable for the drive whose link was chosen. These conditions avoid Is(),
  // which on this variable would make an item one of the list of drives.
  Ifr DriveSecurity() {
    const Store drive = StoreOf(layout::kIDESecDev);
    const auto state = [](EFI_QUESTION_ID flag, EFI_STRING_ID prompt, EFI_STRING_ID help) {
      const Expression is_set = ValueOf(flag) == Number(1);
      return Ifr{SuppressIf(!is_set, Text(prompt, help, text::kYes)),
                 SuppressIf(is_set, Text(prompt, help, text::kNo))};
    };
    const auto password = [&](EFI_STRING_ID prompt, EFI_STRING_ID help, size_t offset) {
      return GrayOutIf(IsUser() || ValueOf(question::kDriveFrozen) == Number(1),
                       Password(Ask(prompt, help, drive.At(offset)), kDrivePasswordLimits));
    };
    return Form(
        layout::kDriveSecurityForm, text::kDrivePasswordsHeading,
        {
            state(question::kDriveEnabled, text::kDriveEnabled, text::kDriveEnabledHelp),
            state(question::kDriveHasMaster, text::kDriveHasMaster, text::kDriveMasterPasswordHelp),
            state(question::kDriveLocked, text::kDriveLocked, text::kDriveLockedHelp),
            state(question::kDriveFrozen, text::kDriveFrozen, text::kDriveFrozenHelp),
            Subtitle(text::kSeparator),
            password(text::kDriveUserPassword, text::kDriveUserPasswordHelp,
                     offsetof(IdeSecDev, user_password)),
            SuppressIf(ValueOf(question::kDriveShowsMaster) == Number(0),
                       password(text::kDriveMasterPassword, text::kDriveMasterPasswordHelp,
                                offsetof(IdeSecDev, master_password))),
        });
  }

  Ifr StartSettings() {
    const Field logo = StoreOf(layout::kVyxParlenSetup).At(offsetof(VyxParlenSetup, quiet_boot));
    return {
        Numeric(Ask(text::kTimeout, text::kTimeoutHelp, Word(layout::kTimeout)), {0, UINT16_MAX, 1},
                Default(kDefaultTimeout)),
        Checkbox(Ask(text::kLogo, text::kLogoHelp, logo), Default(true)),
    };
  }

  Ifr BootDeviceSettings() {
    return ForAdministrator({
        Switch(text::kShellBoot, text::kShellBootHelp, SETUP_FIELD(shell_boot)),
        Switch(text::kNetworkBoot, text::kNetworkBootHelp, SETUP_FIELD(network_boot)),
        Switch(text::kLegacyBios, text::kLegacyBiosHelp, SETUP_FIELD(legacy_bios)),
    });
  }

  Ifr Boot() {
    return Form(
        layout::kBootForm, text::kBootTab,
        {
            Subtitle(text::kBootOrderHeading),
            ForEach(question::kBootManager,
                    ListEntry(text::kBootOption, text::kBootOptionHelp, layout::kBootOrder)),
            ForEach(question::kLegacyDev, Link(text::kLegacyGroup, text::kLegacyGroupHelp,
                                               layout::kLegacyGroupOrderForm)),
            ForEach(question::kDriverManager,
                    ListEntry(text::kDriverOption, text::kDriverOptionHelp, layout::kDriverOrder)),
            Section(text::kStartHeading),
            StartSettings(),
            Link(text::kPickerPage, text::kPickerPageHelp, layout::kBootPickerForm),
            Section(text::kBootDevicesHeading),
            BootDeviceSettings(),
        });
  }

  Ifr BootPicker() {
    const auto box = [this](EFI_STRING_ID prompt, EFI_STRING_ID help, Setting setting) {
      return Checkbox(Ask(prompt, help, setting.field), Default(setting.standard));
    };
    const Setting seconds = SETUP_FIELD(picker_seconds);
    Ifr items = {
        box(text::kPicker, text::kPickerHelp, SETUP_FIELD(boot_picker)),
        box(text::kPickerCountdown, text::kPickerCountdownHelp, SETUP_FIELD(picker_countdown)),
        Numeric(Ask(text::kPickerSeconds, text::kPickerSecondsHelp, seconds.field),
                {1, UINT8_MAX, 1}, Default(seconds.standard)),
        Section(text::kBootSlotsHeading),
    };
    EFI_QUESTION_ID id = question::kFirstBootSlot;
    for (const EFI_STRING_ID prompt : kBootSlotPrompts) {
      items += Action({id++, prompt, text::kBootSlotHelp, {}, kInteractive});
    }
    return Form(layout::kBootPickerForm, text::kPickerPage, items);
  }

  Ifr LegacyGroupOrder() {
    return Form(
        layout::kLegacyGroupOrderForm, text::kLegacyOrderPage,
        ForEach(question::kLegacyGroup,
                ListEntry(text::kLegacyDevice, text::kLegacyDeviceHelp, layout::kLegacyDevOrder)));
  }

  Ifr Exit() {
    return Form(
        layout::kExitForm, text::kExitTab,
        {
            Subtitle(text::kLeaveHeading),
            ExitItem(text::kSaveAndExit, text::kSaveAndExitHelp, ExitAction::kSaveAndExit),
            ExitItem(text::kDiscardAndExit, text::kDiscardAndExitHelp,
                     ExitAction::kDiscardAndReset),
            Section(text::kChangesHeading),
            ExitItem(text::kSaveChanges, text::kSaveChangesHelp, ExitAction::kSave),
            ExitItem(text::kDiscardChanges, text::kDiscardChangesHelp, ExitAction::kDiscard),
            ForAdministrator({
                ExitItem(text::kLoadDefaults, text::kLoadDefaultsHelp, ExitAction::kLoadDefaults),
                ExitItem(text::kSaveUserDefaults, text::kSaveUserDefaultsHelp,
                         ExitAction::kSaveUserDefaults),
                ExitItem(text::kRestoreUserDefaults, text::kRestoreUserDefaultsHelp,
                         ExitAction::kRestoreUserDefaults),
            }),
            Section(text::kBootOverrideHeading),
            ForEach(question::kBootNowCount,
                    Link(text::kBootOverride, text::kBootOverrideHelp, layout::kExitForm)),
        });
  }

  EFI_QUESTION_ID next_id_ = question::kFirstUnnamed;
};

}  // namespace

Ifr BuildSetupForms() {
  return FormSet(
      layout::kFormSetGuid, text::kFormSetTitle, text::kFormSetTitleHelp,
      {Class(layout::kFormSetClass, layout::kFormSetSubclass), Variables(), Pages().All()});
}

}  // namespace parlen::virtual_board
