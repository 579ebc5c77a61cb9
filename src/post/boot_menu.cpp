#include "post/boot_menu.h"

#include "boot/boot_entries.h"
#include "boot/flow_state.h"
#include "browser/variable_cache.h"
#include "graphics/console/text_screen.h"
#include "graphics/pointer.h"
#include "platform/display.h"
#include "platform/hooks.h"
#include "platform/post_state.h"
#include "platform/variables.h"
#include "post/boot_flow.h"
#include "post/boot_flow_table.h"
#include "post/launch.h"
#include "post/post_images.h"

namespace parlen {

std::vector<BootMenuEntry> BootMenuEntries() {
  const CachedOrders orders = GetCachedOrders();
  const uint16_t count = CountBootNowEntries();
  std::vector<BootMenuEntry> entries;
  for (uint16_t index = 0; index < count; ++index) {
    auto name = GetBootNowName(index, /*expand=*/true, /*in_boot_order=*/false, orders);
    if (name) entries.push_back({std::move(*name), index});
  }
  return entries;
}

EFI_STATUS BootMenuHotKey() {
  SetPostState(PostState::kMenu);
  FlowHost().check_password(/*force=*/true);
  NotifySetupEntry();
  HideMouse();
  StopAnimationsAndClear();
  if (GetConsoleMode() == ConsoleMode::kGraphics) SetConsoleMode(ConsoleMode::kText);
  RefreshMouse();
  WriteVariable(u"BootNowCount", kBootNowCountVariableGuid, kVolatileBootVariable,
                BytesOf(CountBootNowEntries()));
  LoadVariableCache();
  SetTextScreenSize(kFullTextSize);

  HookShowBootMenu();
  while (Flow().boot_menu_choice && !Flow().enter_setup_requested) {
    HookBootMenuSelection();
    Flow().boot_menu_choice.reset();
    HookShowBootMenu();
  }
  Flow().boot_menu_choice.reset();
  return EFI_SUCCESS;
}

void BootSelectedMenuEntry() {
  const auto choice = Flow().boot_menu_choice;
  if (choice && !Flow().enter_setup_requested) BootByIndex(*choice, /*expand=*/true);
}

void MarkPopupAndBootSelection() {
  constexpr EFI_GUID kBbsPopupCalledVariableGuid = Guid("B540A530-6978-4DA7-91CB-7207D764D262");
  constexpr uint32_t kCalled = 0x55AA55AA;
  WriteVariable(u"BbsPopupCalled", kBbsPopupCalledVariableGuid, kVolatileBootVariable,
                BytesOf(kCalled));
  BootSelectedMenuEntry();
}

}  // namespace parlen
