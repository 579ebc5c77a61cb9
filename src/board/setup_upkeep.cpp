#include "board/setup_upkeep.h"

#include <array>
#include <cstring>

#include "browser/driver_call.h"
#include "browser/variable_cache.h"
#include "platform/browser_data.h"
#include "platform/hardware.h"
#include "platform/key_notify.h"
#include "platform/module_state.h"
#include "platform/variables.h"
#include "uefi/services.h"
#include "uefi/vendor/board_services.h"
#include "uefi/vendor/storage_ports.h"

namespace parlen {
namespace {

constexpr std::u16string_view kSetUpdateCountName = u"SetUpdateCountVar";
constexpr std::u16string_view kSecureVarPresentName = u"SecureVarPresent";
// Told to the firmware with a platform reset, so that it knows why.
constexpr EFI_GUID kSetupChangedResetGuid = Guid("C0D6E4A9-5B17-4F38-8E2A-71F3B9D05C64");

struct UpkeepState {
  uint8_t option_key = 0;
  KeyNotification option_key_notify;
  std::optional<Setup> entry_setup;
  std::optional<Bytes> entry_chipset;
  BootNotifyProtocol* boot_notify = nullptr;
};

UpkeepState& Upkeep() { return State<UpkeepState>(); }

template <typename T>
Result<NvramVariable> ReadWhole(std::u16string_view name) {
  auto variable = ReadVariable(name, kSetupVariableGuid);
  if (variable && variable->data.size() < sizeof(T)) return Error{EFI_BUFFER_TOO_SMALL};
  return variable;
}

EFI_STATUS EFIAPI MarkOptionKeyPressed(EFI_KEY_DATA*) {
  Upkeep().option_key = 1;
  return EFI_SUCCESS;
}

// The key variable's state against its default copy.
KeyState StateOfKey(std::u16string_view name, const EFI_GUID& guid) {
  const auto key = ReadVariable(name, guid);
  if (!key) return KeyState::kAbsent;
  std::u16string default_name(name);
  default_name += u"Default";
  const auto copy = ReadVariable(default_name, EFI_GLOBAL_VARIABLE, key->data.size());
  if (!copy || !SameBytes(ByteView(key->data).first(copy->data.size()), copy->data))
    return KeyState::kPresent;
  return key->data.size() == copy->data.size() ? KeyState::kDefault : KeyState::kDefaultAndMore;
}

void PushToBrowser(std::u16string_view name, const EFI_GUID& guid) {
  if (const auto variable = ReadVariable(name, guid)) SetBrowserData(name, guid, variable->data);
}

void ApplyClockChannel(uint32_t channel, ClockGeneratorProtocol& clock,
                       ClockGeneratorAccessProtocol& access, uint64_t& frequency, bool forced,
                       std::optional<uint8_t> setting, std::optional<uint32_t> mode) {
  uint32_t value = 0;
  ClockChannelRecord record{};
  EFI_STATUS status = EFI_SUCCESS;
  access.Open(ClockGeneratorAccessProtocol::kOpenForWriting);
  clock.RoundFrequency(channel, frequency, &frequency, &status);
  clock.ValueOfFrequency(channel, frequency, &value, &status);
  clock.GetChannel(channel, &record, &status);
  access.Close();
  const bool setting_differs = setting && record.setting != *setting;
  const bool rest_differs = mode && (record.value != value || record.mode != *mode);
  if (!forced && !setting_differs && !rest_differs) return;
  if (setting) record.setting = *setting;
  if (mode) {
    record.value = value;
    record.mode = *mode;
  }
  clock.SetChannel(channel, &record, &status);
}

}  // namespace

void CountSetupSaves() {
  const auto stored = ReadVariableAs<uint32_t>(kSetUpdateCountName, kSetUpdateCountGuid);
  const uint32_t count = stored.value_or(0) + 1;
  WriteVariable(kSetUpdateCountName, kSetUpdateCountGuid, kStoredRuntimeVariable, BytesOf(count));
}

bool RegisterOptionKeyNotify() {
  constexpr uint32_t kShiftAndCtrl = EFI_SHIFT_STATE_VALID | EFI_RIGHT_SHIFT_PRESSED |
                                     EFI_LEFT_SHIFT_PRESSED | EFI_RIGHT_CONTROL_PRESSED |
                                     EFI_LEFT_CONTROL_PRESSED;
  if (const auto setup = ReadSetupVariable(); setup && setup->option_key == 1)
    Upkeep().option_key = 1;
  EFI_KEY_DATA key{};
  key.Key.ScanCode = SCAN_F3;
  key.KeyState.KeyShiftState = kShiftAndCtrl;
  Upkeep().option_key_notify.Register(key, MarkOptionKeyPressed);
  return false;
}

void SaveOptionKeyFlag() {
  auto setup = ReadVariable(kSetupVariableName, kSetupVariableGuid);
  if (!setup || Upkeep().option_key != 1 || !Holds(setup->data, offsetof(Setup, option_key), 1))
    return;
  setup->data[offsetof(Setup, option_key)] = 1;
  WriteVariable(kSetupVariableName, kSetupVariableGuid, setup->attributes, setup->data);
}

void ClearChipsetSetupOptionOnSave() {
  const auto setup = ReadSetupVariable();
  const auto usb = ReadVariableAs<UsbSupport>(kUsbSupportName, kSetupVariableGuid);
  auto chipset = ReadWhole<ChipsetSetup>(kChipsetSetupName);
  if (!setup || !usb || !chipset) return;
  const auto is_one = [](uint8_t option) { return option == 1; };
  if (std::none_of(std::begin(setup->chipset_clear_options), std::end(setup->chipset_clear_options),
                   is_one) &&
      std::none_of(std::begin(usb->clear_options), std::end(usb->clear_options), is_one))
    return;
  chipset->data[offsetof(ChipsetSetup, usb_legacy_option)] = 0;
  WriteVariable(kChipsetSetupName, kSetupVariableGuid, chipset->attributes,
                ByteView(chipset->data).first(sizeof(ChipsetSetup)));
}

void UpdateSecureVarPresent() {
  struct Key {
    std::u16string_view name;
    const EFI_GUID& guid;
  };
  const std::array<Key, 5> keys = {{{u"dbx", kImageSecurityDatabaseGuid},
                                    {u"dbt", kImageSecurityDatabaseGuid},
                                    {u"db", kImageSecurityDatabaseGuid},
                                    {u"KEK", EFI_GLOBAL_VARIABLE},
                                    {u"PK", EFI_GLOBAL_VARIABLE}}};
  std::array<KeyState, keys.size()> states{};
  for (size_t index = 0; index < keys.size(); ++index)
    states[index] = StateOfKey(keys[index].name, keys[index].guid);
  WriteVariable(kSecureVarPresentName, kSecureBootSetupGuid, kVolatileBootVariable,
                BytesOf(states));
  const DriverCall call;
  PushToBrowser(kSecureVarPresentName, kSecureBootSetupGuid);
  for (const std::u16string_view name : {u"SecureBoot", u"SetupMode", u"VendorKeys"})
    PushToBrowser(name, EFI_GLOBAL_VARIABLE);
}

void CopyPlatformRecordToSetup() {
  struct Copy {
    uint8_t from;
    uint8_t to;
  };
  constexpr std::array<Copy, 13> kCopies = {{{19, 20},
                                             {1, 13},
                                             {2, 8},
                                             {3, 17},
                                             {4, 9},
                                             {8, 16},
                                             {9, 10},
                                             {10, 11},
                                             {11, 12},
                                             {12, 14},
                                             {13, 15},
                                             {14, 19},
                                             {5, 18}}};
  const auto* record = LocateProtocol<PlatformRecord>();
  if (!record) return;
  for (const Copy& copy : kCopies)
    SetVariableRegion(variable_index::kSetup, copy.to, BytesOf(record->bytes[copy.from]));
}

ClockSettings ClockSettingsOf(uint16_t clock_value, uint8_t mode, uint8_t code_1, uint8_t code_2) {
  constexpr uint16_t kLowest = 960, kStandard = 1000;
  constexpr uint8_t kFollowsClock = 4;
  const uint64_t clock = clock_value < kLowest ? kStandard : clock_value;
  uint32_t chosen_mode = mode;
  if (mode == kFollowsClock) chosen_mode = clock >= 2300 ? 3 : clock >= 1400 ? 2 : clock >= 1058;
  constexpr std::array<uint8_t, 6> kSettings = {0, 11, 0, 17, 23, 50};
  const auto setting = [&](uint8_t code, bool second) -> std::optional<uint8_t> {
    if (code >= kSettings.size()) return std::nullopt;
    if (code == 2) return second ? 50 : clock_value != 0 ? 0 : 11;
    return kSettings[code];
  };
  return {clock * 100'000, chosen_mode, setting(code_1, false), setting(code_2, true)};
}

void UpdateBootFailureGuardOnSave() {
  const auto setup = ReadSetupVariable();
  const auto* failure = LocateProtocol<BootFailureRecord>();
  auto* clock = LocateProtocol<ClockGeneratorProtocol>();
  auto* access = LocateProtocol<ClockGeneratorAccessProtocol>();
  if (!setup || !failure || !clock || !access) return;
  const ClockSettings settings = ClockSettingsOf(setup->clock_value, setup->clock_mode,
                                                 setup->clock_setting_1, setup->clock_setting_2);
  const bool forced = failure->forced == 1;
  uint64_t frequency = settings.frequency;
  ApplyClockChannel(1, *clock, *access, frequency, forced, settings.setting_1, settings.mode);
  ApplyClockChannel(2, *clock, *access, frequency, forced, settings.setting_2, std::nullopt);
}

void SnapshotSetupAtEntry() {
  UpkeepState& upkeep = Upkeep();
  upkeep.entry_setup = ReadSetupVariable();
  const auto chipset = ReadVariable(kChipsetSetupName, kSetupVariableGuid);
  upkeep.entry_chipset = chipset ? std::optional(chipset->data) : std::nullopt;
}

// The setup values were read for the snapshot already: nothing more is needed at entry.
void ReadSetupAtSetupEntry() {}

bool NeedsPlatformReset(const Setup& entry, const Setup& exit) {
  return entry.reset_option_255 != exit.reset_option_255 ||
         entry.reset_option_256 != exit.reset_option_256 ||
         entry.reset_option_259 != exit.reset_option_259 ||
         entry.reset_option_300 != exit.reset_option_300 ||
         (entry.reset_switch_299 == 1 && exit.reset_switch_299 == 0) ||
         (entry.reset_mode_267 == 12 && exit.reset_mode_267 != 12);
}

void ResetIfSetupChanged() {
  const auto& entry = Upkeep().entry_setup;
  const auto exit = ReadSetupVariable();
  if (!entry || !exit || !ReadVariable(kChipsetSetupName, kSetupVariableGuid) ||
      !NeedsPlatformReset(*entry, *exit))
    return;
  // A platform-specific reset carries a text and the GUID that names the reset.
  constexpr char16_t kReason[] = u"Setup options changed";
  uint8_t data[sizeof kReason + sizeof(EFI_GUID)];
  std::memcpy(data, kReason, sizeof kReason);
  std::memcpy(data + sizeof kReason, &kSetupChangedResetGuid, sizeof(EFI_GUID));
  RuntimeServices().ResetSystem(EfiResetPlatformSpecific, EFI_SUCCESS, sizeof data, data);
  for (;;) HaltMachine();
}

void InitDiskInfoAtSetupEntry() {
  auto* ports = LocateProtocol<PortInfoProtocol>();
  if (!ports || ports->list || Failed(ports->Collect(&ports->count, &ports->list))) return;
  EFI_HANDLE handle = nullptr;
  BootServices().InstallProtocolInterface(&handle, &kDiskInfoReadyGuid, EFI_NATIVE_INTERFACE,
                                          nullptr);
}

void NotifyBeforeBoot() {
  auto*& notify = Upkeep().boot_notify;
  notify = LocateProtocol<BootNotifyProtocol>();
  if (notify) notify->BeforeBoot();
}

void NotifyAfterBootReturn() {
  auto*& notify = Upkeep().boot_notify;
  notify = LocateProtocol<BootNotifyProtocol>();
  if (notify) notify->AfterBootReturn();
}

}  // namespace parlen
