// Marks the time during which the browser is inside another driver. BrowserCallback answers only
// then, and learns here which variable the driver is talking about.
#pragma once

#include "platform/variable_index.h"
#include "uefi/hii.h"

namespace parlen {

struct CallbackContext {
  EFI_HII_HANDLE handle = nullptr;
  VariableIndex variable = 0;
};

// Lives on the stack for the length of the call, so calls may nest to any depth.
class DriverCall {
 public:
  DriverCall();  // keeps the context of the enclosing call
  explicit DriverCall(CallbackContext context);
  DriverCall(const DriverCall&) = delete;
  DriverCall& operator=(const DriverCall&) = delete;
  ~DriverCall();

 private:
  CallbackContext outer_context_;
  bool outer_in_call_;
};

bool InBrowserCall();
CallbackContext CurrentCallbackContext();

// The driver that published the form set, and its config access; null when there is none.
EFI_HANDLE FindFormDriver(EFI_HII_HANDLE form_set);
EFI_HII_CONFIG_ACCESS_PROTOCOL* FindConfigAccess(EFI_HII_HANDLE form_set);

}  // namespace parlen
