#include "browser/driver_call.h"

#include "platform/hii_strings.h"
#include "platform/module_state.h"
#include "uefi/services.h"

namespace parlen {
namespace {

struct DriverCallState {
  bool in_call = false;
  CallbackContext context;
};

}  // namespace

DriverCall::DriverCall() : DriverCall(CurrentCallbackContext()) {}

DriverCall::DriverCall(CallbackContext context)
    : outer_context_(CurrentCallbackContext()), outer_in_call_(InBrowserCall()) {
  State<DriverCallState>() = {true, context};
}

DriverCall::~DriverCall() { State<DriverCallState>() = {outer_in_call_, outer_context_}; }

bool InBrowserCall() { return State<DriverCallState>().in_call; }

CallbackContext CurrentCallbackContext() { return State<DriverCallState>().context; }

EFI_HANDLE FindFormDriver(EFI_HII_HANDLE form_set) {
  EFI_HII_DATABASE_PROTOCOL* database = Hii().database;
  if (!database || !form_set || form_set == OwnPackage()) return nullptr;
  EFI_HANDLE driver = nullptr;
  return Failed(database->GetPackageListHandle(database, form_set, &driver)) ? nullptr : driver;
}

EFI_HII_CONFIG_ACCESS_PROTOCOL* FindConfigAccess(EFI_HII_HANDLE form_set) {
  const EFI_HANDLE driver = FindFormDriver(form_set);
  return driver ? HandleProtocol<EFI_HII_CONFIG_ACCESS_PROTOCOL>(driver) : nullptr;
}

}  // namespace parlen
