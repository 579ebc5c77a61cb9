#include "post/teardown_setup.h"

#include "browser/setup_session.h"
#include "graphics/console/text_screen.h"
#include "uefi/console.h"
#include "uefi/services.h"
#include "ui/graphical_ui.h"

namespace parlen {

EFI_STATUS TeardownSetup(EFI_STATUS status) {
  TeardownSetupData();
  StopGraphicalUi();
  if (auto* output = SystemTable().ConOut) {
    output->Reset(output, false);
    output->ClearScreen(output);
    output->EnableCursor(output, true);
    ForgetConsoleContents();
  }
  return status;
}

}  // namespace parlen
