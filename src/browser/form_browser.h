// EFI_FORM_BROWSER2_PROTOCOL: other drivers show their forms, and reach the browser's working
// copies of their variables.
#pragma once

#include "uefi/hii.h"
#include "uefi/types.h"

namespace parlen {

// What SendForm needs of the layers above the form engine.
struct SendFormHost {
  // Sets up the POST screen, unless that has been done.
  void (*prepare_screen)() = nullptr;
  // Fills in the banner strings and stops the POST's key poll.
  void (*prepare_setup)() = nullptr;
  EFI_STATUS (*enter_setup)() = nullptr;
};

struct FormBrowserState {
  SendFormHost host;
  // Set by a submenu whose destination has no page: SendForm then reports EFI_NOT_FOUND.
  bool page_missing = false;
  bool browser_writes_allowed = true;
};
FormBrowserState& FormBrowser();

// The instance that the driver installs.
EFI_FORM_BROWSER2_PROTOCOL* FormBrowserProtocol();
void UninstallExistingFormBrowser();

}  // namespace parlen
