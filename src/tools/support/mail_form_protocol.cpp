#include "tools/support/mail_form_protocol.h"

#include "platform/module_state.h"
#include "tools/support/support_form.h"
#include "uefi/services.h"
#include "uefi/vendor/mail.h"

namespace parlen {
namespace {

EFI_STATUS EFIAPI RunMailFormEntry();

// Other drivers write the package's handle into it, so it lives in writable
// data.
struct MailFormService {
  MailFormProtocol protocol{RunMailFormEntry, nullptr};
};

EFI_STATUS EFIAPI RunMailFormEntry() {
  return RunMailForm(State<MailFormService>().protocol.MonitorPackage);
}

}  // namespace

void InstallMailFormProtocol() {
  if (LocateProtocol<MailFormProtocol>()) return;
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &State<MailFormService>().protocol);
}

}  // namespace parlen
