#include "post/boot_flow.h"

#include <algorithm>

#include "boot/access.h"
#include "boot/boot_options.h"
#include "boot/flow_state.h"
#include "boot/legacy_order.h"
#include "browser/setup_session.h"
#include "browser/variable_cache.h"
#include "graphics/pointer.h"
#include "platform/events.h"
#include "platform/hii_strings.h"
#include "platform/hooks.h"
#include "platform/languages.h"
#include "platform/module_state.h"
#include "platform/post_state.h"
#include "platform/variables.h"
#include "post/boot_flow_table.h"
#include "post/enter_setup.h"
#include "post/launch.h"
#include "post/post_screen.h"
#include "post/post_services.h"
#include "post/sign_on.h"
#include "post/teardown_setup.h"
#include "resources/string_ids.h"
#include "uefi/console.h"
#include "uefi/services.h"
#include "uefi/vendor/boot_flow.h"

namespace parlen {
namespace {

constexpr uint16_t kDefaultTimeoutSeconds = 10;
constexpr uint16_t kWaitForever = 0xFFFF;  // in seconds and in tenths alike
constexpr uint16_t kLongestWait = 0xFFFE;

bool FirstOptionOnly() { return Flow().chosen_boot_flow == BootFlow::kFirstOptionOnly; }
bool HotKeyTaken() {
  return Flow().enter_setup_requested || Flow().chosen_boot_flow != BootFlow::kNormal;
}

void ResetBootFlow() {
  Flow().chosen_boot_flow = BootFlow::kNormal;
  WriteBootFlowVariable(BootFlow::kNormal);
}

void EnsureVariableCache() {
  if (!IsVariableCacheLoaded()) LoadVariableCache();
}

void WaitForKey() {
  size_t index = 0;
  if (auto* input = SystemTable().ConIn) BootServices().WaitForEvent(1, &input->WaitForKey, &index);
}

void StartFlow() {
  HookBootFlowStart();
  EnsurePostScreen();
  EnsureVariableCache();
  CloseHotKeyPollTimer();
  DropToApplicationPriority();
  LoadBootOptions();
  for (VariableIndex order : {variable_index::kBootOrder, variable_index::kLegacyDevOrder,
                              variable_index::kDriverOrder}) {
    RefreshCacheEntry(order);
  }
  LoadLanguageTable();
  UpdateBannerStrings();
  SetPostState(PostState::kBootFlow);
}

uint16_t ReadTimeoutTenths() {
  const auto stored = GetSetupVariable(variable_index::kBootTimeout);
  auto seconds = stored ? Load<uint16_t>(*stored) : std::nullopt;
  if (!seconds) {
    seconds = kDefaultTimeoutSeconds;
    SetSetupVariable(variable_index::kBootTimeout, BytesOf(*seconds));
  }
  if (*seconds == kWaitForever) return kWaitForever;
  return *seconds < kLongestWait / 10 ? *seconds * 10 : kLongestWait;
}

// A flow that another driver stored wins over an early hot key. False when the key ends a
// first-option-only flow: the boot manager then makes a full boot.
bool ReconcileEarlyHotKey() {
  if (!HotKeyTaken()) return true;
  const BootFlow stored = ReadBootFlowVariable();
  if (stored == BootFlow::kFirstOptionOnly && (!FirstOptionOnly() || Flow().enter_setup_requested))
    return false;
  if (stored == BootFlow::kNormal) {
    WriteBootFlowVariable(Flow().chosen_boot_flow);
  } else {
    Flow().chosen_boot_flow = BootFlow::kNormal;
  }
  return true;
}

void WaitForHotKeys(uint16_t tenths) {
  Event timer;
  if (tenths != 0 && tenths != kWaitForever) {
    if (auto created = CreateTimerEvent(TimerRelative, Milliseconds(100) * tenths))
      timer = std::move(*created);
  }
  SignalProtocolEvent(kPostTimeoutStartEventGuid);
  while (!HotKeyTaken() && (tenths == kWaitForever || (timer && !timer.Check()))) {
    HookPollHotKeys();
    HookPostWaitLoop();
  }
  SignalProtocolEvent(kPostTimeoutEndEventGuid);
}

// False when the flow is to be left.
bool RunPostWait() {
  uint16_t timeout = ReadTimeoutTenths();
  HookPollHotKeys();
  if (!ReconcileEarlyHotKey()) return false;

  const FlowVerdict verdict = ProcessBootFlow();
  if (verdict == FlowVerdict::kSetupInsteadOfBoot) {
    timeout = kWaitForever;
    Flow().setup_instead_of_boot = true;
  } else if (verdict == FlowVerdict::kSkipWait || GetPostState() == PostState::kMenu) {
    // Who has just left the boot menu has chosen, and would wait in front of a black screen.
    timeout = 0;
  }
  if (!FirstOptionOnly()) {
    Flow().chosen_boot_flow = BootFlow::kNormal;
  } else if (GetAccessLevel() == AccessLevel::kUndecided && GetPasswordFlags().any()) {
    return false;  // So short a boot may have no keyboard to ask with.
  }

  WaitForHotKeys(timeout);
  CloseFlowMessage();
  if (!Flow().setup_instead_of_boot && Flow().chosen_boot_flow != BootFlow::kNormal) {
    WriteBootFlowVariable(Flow().chosen_boot_flow);
    ProcessBootFlow();
  }
  return true;
}

EFI_STATUS RunSetup() {
  // A nested call must leave these as the setup around it needs them.
  const bool messages_enabled = std::exchange(Post().post_messages_enabled, false);
  const bool was_running = std::exchange(Flow().setup_running_from_post, true);
  SetPostState(PostState::kEnteringSetup);
  if (auto* input = SystemTable().ConIn) input->Reset(input, false);
  Flow().enter_setup_requested = false;
  const EFI_STATUS status = EnterSetup();
  Flow().setup_running_from_post = was_running;
  Post().post_messages_enabled = messages_enabled;
  return status;
}

EFI_STATUS RunRequestedSetup() {
  FlowHost().check_password(/*force=*/false);
  EnsureVariableCache();
  return Flow().enter_setup_requested ? RunSetup() : EFI_SUCCESS;
}

// On a machine's very first boot, the forms' defaults give the engine's variable its content.
void EnsureSetupEngineVariable() {
  if (GetVariableByIndex(variable_index::kSetupEngine).size() < sizeof(VyxParlenSetup))
    TeardownSetup(InitSetupData());
}

OrderList LeadingActiveEntries() {
  OrderList order = BootOptions().ReadStoredOrder();
  const auto first_inactive = std::find_if(order.begin(), order.end(), [](uint16_t number) {
    const BootOptionRecord* option = FindBootOption(number);
    return !option || !option->IsActive();
  });
  order.erase(first_inactive, order.end());
  return order;
}

bool IsWorthTrying(uint16_t number) {
  const BootOptionRecord* option = FindBootOption(number);
  if (!option || !option->IsActive()) return false;
  if (!option->IsLegacy()) return true;
  const auto group =
      LegacyGroupAt(GetVariableByIndex(variable_index::kLegacyDevOrder), option->group_offset);
  return group && !group->entries.empty() && LegacyGroup::IsEnabled(group->entries.front());
}

void ReportNothingToBoot() {
  bool keep_waiting = ProcessBootFlowOnFailure();
  if (keep_waiting && Post().quiet_boot) SwitchToPostScreen();  // The logo would hide the message.
  while (keep_waiting) {
    if (auto* output = SystemTable().ConOut)
      output->OutputString(output, GetOwnString(strings::kNoOptionToBoot).c_str());
    WaitForKey();
    HookPollHotKeys();
    if (Flow().enter_setup_requested) return;
    keep_waiting = ProcessBootFlowOnFailure();
    Flow().chosen_boot_flow = BootFlow::kNormal;
  }
}

// Tries BootNext and BootOrder. Each operation gives a status when the flow is to be left with it,
// and nothing when setup comes next.
class BootPass {
 public:
  std::optional<EFI_STATUS> Run(EFI_STATUS status_so_far) {
    SetPostState(PostState::kBooting);
    HookBeforeBootOrder();
    if (const auto next = ReadVariableAs<uint16_t>(u"BootNext", EFI_GLOBAL_VARIABLE)) {
      if (FirstOptionOnly()) return status_so_far;  // The request is kept for the full boot.
      DeleteVariable(u"BootNext", EFI_GLOBAL_VARIABLE);
      BootOptionByNumber(*next);
    }
    const OrderList order = LeadingActiveEntries();
    if (order.empty()) ReportNothingToBoot();
    if (!Flow().enter_setup_requested) StopMouse();
    return Walk(order);
  }

 private:
  std::optional<EFI_STATUS> Walk(std::span<const uint16_t> order) {
    while (true) {
      bool tried_last = false;
      for (size_t i = 0; i < order.size(); ++i) {
        tried_last = IsWorthTrying(order[i]);
        if (!tried_last) continue;
        const EFI_STATUS status = BootOptionByNumber(order[i], order.subspan(i));
        if (std::exchange(first_attempt_returned_, true)) continue;
        SignalProtocolEvent(kFirstBootAttemptReturnedEventGuid);
        if (FirstOptionOnly()) return status;
      }
      if (!tried_last || !ProcessBootFlowOnFailure()) return std::nullopt;
      HookPollHotKeys();
      if (Flow().enter_setup_requested) return std::nullopt;
    }
  }

  bool first_attempt_returned_ = false;
};

EFI_STATUS RunFlow() {
  StartFlow();
  if (!RunPostWait()) return EFI_UNSUPPORTED;
  BootPass pass;
  while (true) {
    const EFI_STATUS status = RunRequestedSetup();
    if (!Flow().setup_instead_of_boot) {
      EnsureSetupEngineVariable();
      if (const auto result = pass.Run(status)) return *result;
    }
    Flow().enter_setup_requested = true;
  }
}

}  // namespace

BootFlowHost& FlowHost() { return State<BootFlowHost>(); }

EFI_STATUS PostBootFlow() {
  EFI_STATUS status;
  // Setup may be running without the flow, for another driver's forms. A program or a callback
  // inside it that calls here gets only setup: the setup around it still uses its tables.
  if (++Flow().post_boot_flow_depth > 1 || SetupIsRunning()) {
    Flow().enter_setup_requested = true;
    status = RunRequestedSetup();
  } else {
    status = RunFlow();
    ResetBootFlow();
  }
  --Flow().post_boot_flow_depth;
  return status;
}

}  // namespace parlen
