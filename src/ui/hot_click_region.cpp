/*
 * Consumes a pointer event inside the area, on an ordinary setup page, and passes it to the
 * handler.
 */
#include "ui/hot_click_region.h"

#include "browser/setup_tables.h"
#include "ui/application.h"

namespace parlen {

EFI_STATUS HotClickRegion::HandleAction(ActionRecord& action) {
  if (!action.is_pointer()) return EFI_UNSUPPORTED;
  const Application* application = SetupApplication();
  if (!application || !application->current_page() ||
      IsModalPage(application->current_page_number())) {
    return EFI_UNSUPPORTED;
  }
  if (!action.IsPointerIn(area_)) return EFI_UNSUPPORTED;
  // Clearing comes before the handler runs, so the handler reads a copy.
  const ActionRecord seen = action;
  action.ClearAction();
  if (handler_) handler_(seen);
  return EFI_SUCCESS;
}

}  // namespace parlen
