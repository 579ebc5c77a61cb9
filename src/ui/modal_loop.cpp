#include "ui/modal_loop.h"

#include "ui/dialogs/post_boxes.h"
#include "ui/draw_pass.h"
#include "ui/ui_host.h"

namespace parlen {

EFI_STATUS RunModalLoop(ObjectBase& window, const std::function<bool()>& done) {
  Action action;
  bool redraw = true;
  while (!done()) {
    CloseExpiredInfoBox();
    // Nobody is to answer a box that they cannot see.
    if (redraw && DrawAndCompose(window) == EFI_OUT_OF_RESOURCES) return EFI_OUT_OF_RESOURCES;
    action.ClearAction();
    const EFI_STATUS status =
        Failed(action.GetAction()) ? EFI_UNSUPPORTED : Dispatch(window, action);
    if (status == EFI_ABORTED) return status;
    redraw = !Failed(status);
    // The clock runs on under the window, which is drawn over it again.
    if (action.is_tick() && CurrentUiHost() && CurrentUiHost()->RedrawTopBarClock(action)) {
      redraw = true;
    }
  }
  return EFI_SUCCESS;
}

}  // namespace parlen
