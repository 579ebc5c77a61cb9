// What each value of the BootFlow variable means: before the boot, and when nothing could be
// booted.
#pragma once

#include <cstdint>
#include <span>

#include "boot/flow_state.h"
#include "post/boot_flow.h"

namespace parlen {

struct SetupPageRequest {
  uint16_t form_set_class = 0;  // 0: no page
  uint16_t subclass = 0;
  uint16_t form_id = 0;
};

// What one value of the BootFlow variable makes of the boot.
struct BootFlowRow {
  BootFlow flow;
  SetupPageRequest page = {};
  EFI_STRING_ID message = 0;     // One of the driver's own strings, shown before the wait; 0: none.
  uint16_t message_seconds = 0;  // 0: the message stays until the next screen.
  bool boot_allowed = true;
  bool keep_waiting_on_failure = false;
  bool default_paths_on_failure = false;
  bool skip_wait = false;
  BootFlowHandler handler = nullptr;
};

// The rows of this build.
std::span<const BootFlowRow> BuiltInBootFlowTable();

enum class FlowVerdict { kGoOn, kSkipWait, kSetupInsteadOfBoot };

// Runs the handler of the current flow's row, shows its message and requests its page.
FlowVerdict ProcessBootFlow(std::span<const BootFlowRow> table = BuiltInBootFlowTable());
// True when the flow wants the options tried again, false when setup comes next.
bool ProcessBootFlowOnFailure(std::span<const BootFlowRow> table = BuiltInBootFlowTable());
// Takes a row's message off the screen before the next screen comes, if its time has not.
void CloseFlowMessage();

// Asks for setup on that page, if there is one; false when there is none.
bool RequestSetupPage(const SetupPageRequest& request);
// What BootFlow::kBoardHotKey runs.
void SetBoardHotKeyHandler(BootFlowHandler handler);

// On each entry into setup or the boot menu.
void NotifySetupEntry();

// Turns the operating system's request for the firmware's user interface into a boot flow.
void OsIndicationsToBootFlow();

}  // namespace parlen
