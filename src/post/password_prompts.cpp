#include "post/password_prompts.h"

#include <algorithm>
#include <utility>

#include "boot/hdd_security.h"
#include "graphics/console/text_screen.h"
#include "graphics/pointer.h"
#include "platform/events.h"
#include "platform/hardware.h"
#include "platform/hooks.h"
#include "platform/module_state.h"
#include "platform/post_state.h"
#include "platform/text.h"
#include "post/post_images.h"
#include "post/post_screen.h"
#include "resources/string_ids.h"
#include "uefi/console.h"
#include "uefi/services.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/popup_edit_box.h"
#include "ui/draw_pass.h"
#include "ui/graphical_ui.h"

namespace parlen {
namespace {

constexpr EFI_GUID kPasswordPromptStartEventGuid = Guid("073E7E01-2611-4E85-B896-A3B6767CBA00");
constexpr EFI_GUID kPasswordInvalidEventGuid = Guid("D69240C0-DD40-4F2D-9863-4848DA6E615F");
constexpr EFI_GUID kAdminPasswordEnteredEventGuid = Guid("541D5A75-95EE-43C7-9E5D-2394DC486249");
constexpr EFI_GUID kUserPasswordEnteredEventGuid = Guid("AB1404CA-4801-4208-98BF-30D521DAD4D3");
constexpr EFI_GUID kPasswordPromptEndEventGuid = Guid("B9B038B0-E2B6-4AAB-9435-4165ECFED032");

constexpr uint32_t kPasswordPromptCode = 0x03051006;
constexpr uint32_t kInvalidPasswordCode = 0x03051001;
constexpr int kTries = 3;

struct HddArrivals {
  ProtocolWatch watch;
  bool being_handled = false;
  bool waiting = false;
};

[[noreturn]] void StopSystem() {
  CloseHotKeyPollTimer();
  DropToApplicationPriority();
  // Keys are still read, so that the keyboard's driver sees Ctrl+Alt+Del.
  while (auto* input = SystemTable().ConIn) {
    size_t index = 0;
    EFI_INPUT_KEY key;
    BootServices().WaitForEvent(1, &input->WaitForKey, &index);
    input->ReadKeyStroke(input, &key);
  }
  HaltMachine();
}

// Has the keyboard and the screen for its lifetime, even inside a notification.
class Prompt {
 public:
  Prompt() {
    DropToApplicationPriority();
    HookPollHotKeys();  // A key that was meant for the POST still counts.
    if (auto* input = SystemTable().ConIn) input->Reset(input, false);
    if (!IsGraphicalUiRunning()) {
      HideMouse();
      StopAnimationsAndClear();
      SetTextMode();
      ClearConsole(kNormalText);  // The POST's messages are kept for a redraw.
    }
    ui_.emplace();
  }
  Prompt(const Prompt&) = delete;
  Prompt& operator=(const Prompt&) = delete;
  ~Prompt() {
    ui_.reset();
    BootServices().RaiseTPL(priority_);
  }

  // Asks until `accepts` takes an entry. False after the last try, or a cancel.
  template <typename Accepts>
  bool Ask(EFI_STRING_ID title, size_t max_length, Accepts accepts) {
    for (int tried = 0; tried < kTries; ++tried) {
      if (tried > 0) Tell(strings::kInvalidPassword, strings::kPressEnterToRetry);
      auto text = PopupTextEntry(title, max_length, EntryMode::kMasked);
      if (!text) return false;
      const bool accepted = accepts(*text);
      ZeroAndFreeString(*text);
      if (accepted) return true;
    }
    return false;
  }

  void Tell(EFI_STRING_ID title, EFI_STRING_ID text, MessageBoxType type = MessageBoxType::kOk) {
    ShowMessageBoxByIds(title, text, type);
  }

  // The box stays on the screen while the machine stops: nothing may close it.
  [[noreturn]] void TellAndStop(EFI_STRING_ID title, EFI_STRING_ID text) {
    MessageBox box(GetOwnString(title), GetOwnString(text), MessageBoxType::kNoButtons);
    box.SetStyle({.close_button = false});
    DrawAndCompose(box);
    StopSystem();
  }

 private:
  const EFI_TPL priority_ = CurrentPriority();
  const HotKeyPollPause poll_pause_;  // It would eat the typed characters.
  std::optional<ScopedGraphicalUi> ui_;
};

AccessLevel LevelOfEntry(std::u16string_view text, EmptyEntry empty_entry) {
  const PasswordFlags installed = GetPasswordFlags();
  const bool walks_in = text.empty() && empty_entry == EmptyEntry::kGrantsUser && !installed.user;
  const AccessLevel level = walks_in ? AccessLevel::kUser : MatchSetupPassword(text);
  // Somebody must be able to change everything.
  const bool only_level = level == AccessLevel::kUser && !installed.administrator;
  return only_level ? AccessLevel::kAdministrator : level;
}

// A drive is named by its index here: its record moves when another drive arrives meanwhile.
void AskHddPassword(size_t drive, EFI_STRING_ID name) {
  Prompt prompt;
  const auto unlock = [&](HddPasswordType type, EFI_STRING_ID request) {
    prompt.Tell(name, request);
    return prompt.Ask(name, kHddPasswordLength, [&](std::u16string_view text) {
      return !Failed(UnlockHddWithPassword(drive, text, type));
    });
  };
  if (unlock(HddPasswordType::kUser, strings::kEnterHddUserPassword)) return;
  if (unlock(HddPasswordType::kMaster, strings::kEnterHddMasterPassword)) {
    // The user password is evidently lost, so the drive is left open.
    SetHddPassword(drive, u"", HddPasswordType::kMaster);
    return;
  }
  prompt.Tell(name, strings::kHddStaysLocked);
}

void HddUnlockAtPost() {
  bool asked = false;
  for (size_t drive = 0; drive < BuildHddTable() && !HddSecurityStopped(); ++drive) {
    HddRecord& record = *GetHddRecord(drive);
    if (!record.locked || std::exchange(record.prompted, true)) continue;
    AskHddPassword(drive, record.short_name);
    asked = true;
  }
  PublishHddStatus();
  // The logo is gone, and the wait for hot keys is still to come.
  if (asked && GetPostState() < PostState::kBootFlow && !IsGraphicalUiRunning()) {
    Post().quiet_boot = false;
    RedrawPostScreen();
  }
}

// A prompt lowers the priority, so this can be entered again: the outer call then does the work.
void HddSecurityInitNotify() {
  HddArrivals& arrivals = State<HddArrivals>();
  arrivals.waiting = true;
  if (std::exchange(arrivals.being_handled, true)) return;
  while (std::exchange(arrivals.waiting, false)) {
    const std::vector<EFI_HANDLE> ready = LocateHandles(kHddSecurityInitProtocolGuid);
    if (ready.empty()) {
      PublishHddStatus();
      continue;
    }
    HddUnlockAtPost();
    for (EFI_HANDLE handle : ready) {
      const std::vector<EFI_HANDLE> marked = LocateHandles(kHddSecurityTableReadyGuid);
      if (std::find(marked.begin(), marked.end(), handle) != marked.end()) continue;
      BootServices().InstallProtocolInterface(&handle, &kHddSecurityTableReadyGuid,
                                              EFI_NATIVE_INTERFACE, nullptr);
    }
  }
  arrivals.being_handled = false;
}

}  // namespace

void RequireSetupPassword(EmptyEntry empty_entry) {
  SignalProtocolEvent(kPasswordPromptStartEventGuid);
  ReportStatusCode(StatusCodeType::kProgress, kPasswordPromptCode);
  SetTextScreenSize(kFullTextSize);
  ClearScreenBuffer(kNormalText);
  Prompt prompt;
  AccessLevel level = AccessLevel::kUndecided;
  const bool granted =
      prompt.Ask(strings::kEnterPassword, kPasswordLength, [&](std::u16string_view text) {
        level = LevelOfEntry(text, empty_entry);
        return level != AccessLevel::kUndecided;
      });
  if (granted) {
    SetSystemAccess(level);
    SignalProtocolEvent(level == AccessLevel::kUser ? kUserPasswordEnteredEventGuid
                                                    : kAdminPasswordEnteredEventGuid);
    SignalProtocolEvent(kPasswordPromptEndEventGuid);
    return;
  }
  SignalProtocolEvent(kPasswordInvalidEventGuid);
  ReportStatusCode(StatusCodeType::kError, kInvalidPasswordCode);
  SignalProtocolEvent(kPasswordPromptEndEventGuid);
  prompt.TellAndStop(strings::kInvalidPassword, strings::kSystemStop);
}

void PostPasswordCheck() {
  if (GetAccessLevel() != AccessLevel::kUndecided) return;
  if (GetPasswordFlags().administrator) {
    RequireSetupPassword(EmptyEntry::kGrantsUser);
  } else {
    SetSystemAccess(AccessLevel::kAdministrator);
  }
}

bool RegisterHddSecurityNotify() {
  if (auto watch = WatchProtocol(kHddSecurityInitProtocolGuid, HddSecurityInitNotify)) {
    State<HddArrivals>().watch = std::move(*watch);
    State<HddArrivals>().watch.event.Signal();  // Drives may be there already.
  }
  return false;
}

}  // namespace parlen
