// Stands in for an operating system's loader: reports how it was started, and returns. With the
// load options "fail" it returns an error; with "stay", or with none, it keeps the machine.
#include "platform/events.h"
#include "platform/print.h"
#include "platform/text.h"
#include "platform/variables.h"
#include "uefi/console.h"
#include "uefi/hii.h"
#include "uefi/services.h"
#include "uefi/storage.h"
#include "uefi/vendor/post_services.h"

using namespace parlen;

namespace {

// Whether the machine's one form browser sits on the handle of the POST services.
bool HasOneBrowser() {
  const auto browsers = LocateHandles(EFI_FORM_BROWSER2_PROTOCOL::kGuid);
  return browsers == LocateHandles(PostServicesProtocol::kGuid) &&
         browsers == LocateHandles(BgrtInvalidateProtocol::kGuid) && browsers.size() == 1;
}

}  // namespace

extern "C" EFI_STATUS EFIAPI TestImageEntry(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  InitLibrary(image, system_table);
  const auto* loaded = HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(image);
  const std::u16string options =
      TextFromBytes({static_cast<const uint8_t*>(loaded->LoadOptions), loaded->LoadOptionsSize});
  const std::u16string report =
      UnicodeSPrint(u"loader: current %04X, options '%s', priority %d, one browser %d.\r\n",
                    ReadVariableAs<uint16_t>(u"BootCurrent", EFI_GLOBAL_VARIABLE).value_or(0xFFFF),
                    options, CurrentPriority(), HasOneBrowser());
  system_table->ConOut->OutputString(system_table->ConOut, report.c_str());

  BootServices().SetWatchdogTimer(0, 0, 0, nullptr);
  while (options.empty() || options == u"stay") asm volatile("hlt");
  return options == u"fail" ? EFI_LOAD_ERROR : EFI_SUCCESS;
}
