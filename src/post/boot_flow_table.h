// What each value of the BootFlow variable means: before the boot, and when nothing could be
// booted.
#pragma once

#include <cstdint>

#include "post/boot_flow.h"

namespace parlen {

struct SetupPageRequest {
  uint16_t form_set_class = 0;  // 0: no page
  uint16_t subclass = 0;
  uint16_t form_id = 0;
};

enum class FlowVerdict { kGoOn, kSkipWait, kSetupInsteadOfBoot };

// Runs the handler of the current flow's row and requests its page.
FlowVerdict ProcessBootFlow();
// True when the flow wants the options tried again, false when setup comes next.
bool ProcessBootFlowOnFailure();

// Asks for setup on that page, if there is one; false when there is none.
bool RequestSetupPage(const SetupPageRequest& request);
// What BootFlow::kBoardHotKey runs.
void SetBoardHotKeyHandler(BootFlowHandler handler);

// On each entry into setup or the boot menu.
void NotifySetupEntry();

// Turns the operating system's request for the firmware's user interface into a boot flow.
void OsIndicationsToBootFlow();

}  // namespace parlen
