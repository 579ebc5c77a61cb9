#include "board/post_notices.h"

#include "boot/flow_state.h"
#include "platform/ata_identity.h"
#include "platform/events.h"
#include "platform/hardware.h"
#include "platform/hii_strings.h"
#include "platform/module_state.h"
#include "platform/print.h"
#include "platform/variables.h"
#include "post/post_screen.h"
#include "resources/string_ids.h"
#include "uefi/services.h"
#include "uefi/storage.h"
#include "uefi/vendor/board_services.h"
#include "uefi/vendor/firmware_id.h"
#include "uefi/vendor/flash_hob.h"
#include "uefi/vendor/post_services.h"

namespace parlen {
namespace {

constexpr uint16_t kMonitorIndex = 0x295;
constexpr uint16_t kMonitorData = 0x296;
constexpr uint8_t kBankSelect = 0x4E;
constexpr uint8_t kBankMask = 0x0F;
constexpr uint8_t kMonitorFlags = 0x42;
constexpr uint8_t kCaseOpened = 0x10;
constexpr uint8_t kMonitorClear = 0x46;
constexpr uint8_t kClearCaseOpened = 0x80;

constexpr uint8_t kCountdownSeconds = 10;

struct NoticeState {
  bool banner_pending = true;
  bool damage_told = false;  // the boot flow can start more than once in a boot
};

uint8_t ReadCmos(CmosAccessProtocol* cmos, uint16_t token) {
  uint8_t value = 0;
  if (cmos && Failed(cmos->Read(cmos, token, &value))) value = 0;
  return value;
}

void SelectMonitorBank0() {
  WritePort<uint8_t>(kMonitorIndex, kBankSelect);
  const uint8_t bank = ReadPort<uint8_t>(kMonitorData);
  WritePort<uint8_t>(kMonitorData, bank & ~kBankMask);
}

uint8_t ReadMonitor(uint8_t reg) {
  WritePort<uint8_t>(kMonitorIndex, reg);
  return ReadPort<uint8_t>(kMonitorData);
}

void CheckCaseOpened() {
  SelectMonitorBank0();
  if (!(ReadMonitor(kMonitorFlags) & kCaseOpened)) return;
  Flow().enter_setup_requested = true;
  SelectMonitorBank0();
  const uint8_t clear = ReadMonitor(kMonitorClear);
  SelectMonitorBank0();
  WritePort<uint8_t>(kMonitorIndex, kMonitorClear);
  WritePort<uint8_t>(kMonitorData, clear | kClearCaseOpened);
}

// F1 goes on; F2 or DEL goes on into setup.
void WaitForNoticeKey() {
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL* input = SystemTable().ConIn;
  if (!input) return;
  for (;;) {
    size_t index = 0;
    BootServices().WaitForEvent(1, &input->WaitForKey, &index);
    EFI_INPUT_KEY key{};
    if (Failed(input->ReadKeyStroke(input, &key))) continue;
    if (key.ScanCode == SCAN_F1) return;
    if (key.ScanCode == SCAN_F2 || key.ScanCode == SCAN_DELETE) {
      Flow().enter_setup_requested = true;
      return;
    }
  }
}

// A notice with the prompt below it, until F1, F2 or DEL.
void ShowKeyNotice(PostServicesProtocol& post, EFI_STRING_ID notice) {
  // The hot-key poll still runs from its timer, and would take the key that this waits for.
  const HotKeyPollPause keys_for_the_notice;
  post.SwitchToPostScreen();
  post.PostMessage(u" ");
  post.PostMessage(GetOwnString(notice).c_str());
  post.PostMessage(GetOwnString(strings::kRunSetupOrContinue).c_str());
  WaitForNoticeKey();
}

}  // namespace

bool HasAtaDiskOf32MiB() {
  constexpr uint64_t k32MiB = 0x2000000;
  for (const EFI_HANDLE handle : LocateHandles(EFI_DISK_INFO_PROTOCOL::kGuid)) {
    const auto identity = IdentifyAtaDrive(handle);
    if (identity && AtaCapacity(*identity) == k32MiB) return true;
  }
  return false;
}

bool ShowPostBanner() {
  NoticeState& state = State<NoticeState>();
  const auto* id = LocateProtocol<FirmwareIdRecord>();
  auto* post = LocateProtocol<PostServicesProtocol>();
  if (!state.banner_pending || !id || !post) return false;
  const std::u16string banner = UnicodeSPrint(u"%a UEFI %a", id->board_name, id->firmware_version);
  post->PostMessage(banner.substr(0, 63).c_str());
  auto* cmos = LocateProtocol<CmosAccessProtocol>();
  if (ReadCmos(cmos, CmosAccessProtocol::kDateTimeLost) == 0 &&
      ReadCmos(cmos, CmosAccessProtocol::kDefaultsLoaded) == 0)
    post->PostMessage(GetOwnString(strings::kSetupAndBootMenuHint).c_str());
  state.banner_pending = false;
  return false;
}

void ShowCmosMessages() {
  auto* cmos = LocateProtocol<CmosAccessProtocol>();
  if (!cmos || HasAtaDiskOf32MiB()) return;
  auto* post = LocateProtocol<PostServicesProtocol>();
  if (!post) return;
  const bool date_lost =
      ReadCmos(cmos, CmosAccessProtocol::kDateTimeLost) == CmosAccessProtocol::kDateTimeLostValue;
  const bool defaults_loaded = ReadCmos(cmos, CmosAccessProtocol::kDefaultsLoaded) ==
                               CmosAccessProtocol::kDefaultsLoadedValue;
  if (date_lost || defaults_loaded) {
    ShowKeyNotice(*post, date_lost ? strings::kCmosDateTimeNotSet : strings::kDefaultsLoaded);
    cmos->Write(cmos, CmosAccessProtocol::kDateTimeLost, 0);
    cmos->Write(cmos, CmosAccessProtocol::kDefaultsLoaded, 0);
  }
  CheckCaseOpened();
  post->PostMessage(u" ");
}

void ShowDamagedFirmwareNotice() {
  NoticeState& state = State<NoticeState>();
  const auto damaged =
      ReadVariableAs<uint8_t>(DamagedFirmwareVariable::kName, DamagedFirmwareVariable::kGuid);
  if (state.damage_told || damaged != DamagedFirmwareVariable::kNoBackup) return;
  auto* post = LocateProtocol<PostServicesProtocol>();
  if (!post) return;
  state.damage_told = true;
  ShowKeyNotice(*post, strings::kFirmwareChipDamaged);
  post->PostMessage(u" ");
}

void ShowBootFailureCountdown() {
  auto* failure = LocateProtocol<BootFailureRecord>();
  if (!failure || failure->failure_count == 0 ||
      !(failure->forced != 0 || (failure->failed != 0 && failure->recovered == 0)))
    return;
  auto* post = LocateProtocol<PostServicesProtocol>();
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL* input = SystemTable().ConIn;
  if (!post) return;
  const HotKeyPollPause keys_for_the_countdown;
  post->SwitchToPostScreen();
  post->PostMessage(GetOwnString(strings::kBootFailedBefore).c_str());
  post->PostMessageEx(GetOwnString(strings::kCountdownTenSeconds).c_str(),
                      PostServicesProtocol::kNoLineAdvance);
  auto second = CreateTimerEvent(TimerPeriodic, Seconds(1));
  if (!second) return;
  // The count is printed from here, not from the timer, so that nothing prints at notify priority.
  for (uint8_t left = kCountdownSeconds; left > 0;) {
    EFI_EVENT events[] = {second->get(), input ? input->WaitForKey : nullptr};
    size_t index = 0;
    if (Failed(BootServices().WaitForEvent(input ? 2 : 1, events, &index))) return;
    if (index == 0) {
      --left;
      if (left > 0) {
        post->PostMessageEx(UnicodeSPrint(GetOwnString(strings::kCountdownSeconds), left).c_str(),
                            PostServicesProtocol::kNoLineAdvance);
      } else {
        post->PostMessage(GetOwnString(strings::kCountdownBootNow).c_str());
      }
      continue;
    }
    EFI_INPUT_KEY key{};
    if (Failed(input->ReadKeyStroke(input, &key))) continue;
    if (key.ScanCode == SCAN_F2 || key.ScanCode == SCAN_DELETE) {
      failure->enter_setup = 1;
      return;
    }
  }
}

void EnterSetupOnBootFailureRequest() {
  const auto* failure = LocateProtocol<BootFailureRecord>();
  if (failure && failure->enter_setup != 0) Flow().enter_setup_requested = true;
}

void ClearCmosRegisterAtSetupEntry() {
  if (auto* cmos = LocateProtocol<CmosAccessProtocol>())
    cmos->Write(cmos, CmosAccessProtocol::kSetupEntered, 0);
}

}  // namespace parlen
