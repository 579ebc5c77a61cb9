#include "browser/browser_view.h"

#include <string>

#include "platform/module_state.h"
#include "uefi/services.h"
#include "uefi/vendor/post_services.h"

namespace parlen {
namespace {

struct BrowserViews {
  BrowserView screenless;
  BrowserView* installed = nullptr;
};

}  // namespace

BrowserView& View() {
  BrowserViews& views = State<BrowserViews>();
  return views.installed ? *views.installed : views.screenless;
}

void InstallBrowserView(BrowserView* view) { State<BrowserViews>().installed = view; }

EFI_STATUS ShowUnrecoverableError(std::u16string_view message) {
  constexpr uint64_t kSeconds = 20;
  const std::u16string text(message);
  auto* post = LocateProtocol<PostServicesProtocol>();
  EFI_EVENT event = nullptr;
  if (post && !Failed(post->PostInfoBox(u" Unrecoverable Error", text.c_str(), kSeconds, &event))) {
    return EFI_SUCCESS;
  }
  auto* console = SystemTable().ConOut;
  return console ? console->OutputString(console, text.c_str()) : EFI_NOT_READY;
}

}  // namespace parlen
