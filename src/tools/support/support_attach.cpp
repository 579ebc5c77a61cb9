// The one file that a support request may carry, chosen in the file browser.
#include <algorithm>

#include "platform/hii_strings.h"
#include "platform/text.h"
#include "resources/string_ids.h"
#include "tools/support/support_form.h"
#include "ui/dialogs/file_browser.h"
#include "ui/dialogs/message_box.h"
#include "ui/modal_loop.h"

namespace parlen {
namespace {

// Only files that can be read are offered.
void KeepReadableFiles(const File& folder, std::vector<FileInfo>& entries) {
  std::erase_if(entries, [&](const FileInfo& entry) {
    return !entry.IsFolder() && !folder.Open(entry.name, FileMode::kRead);
  });
}

}  // namespace

void SupportRequestForm::Attach() {
  focus_ = {.element = FormElement::kAttach};
  if (attachment_) return ShowMessage(strings::kOneAttachmentOnly);
  FileBrowserCallbacks callbacks;
  callbacks.on_folder_read = KeepReadableFiles;
  callbacks.on_load = [this](const File& file) -> EFI_STATUS {
    const auto info = file.Info();
    if (!info) return info.status();
    if (info->size() > kLargestAttachment) {
      const std::u16string text = GetOwnString(strings::kAttachmentTooLarge) + u" " +
                                  AsciiToUnicode(std::to_string(info->size())) + u" " +
                                  GetOwnString(strings::kAttachmentBytes) + u"\n";
      (void)ShowTextMessageBox(GetOwnString(strings::kAttachFileTitle), text, MessageBoxType::kOk);
      return EFI_SUCCESS;
    }
    auto bytes = file.ReadAll(kLargestAttachment);
    if (!bytes) return bytes.status();
    attachment_ = AttachedFile{info->name, std::move(*bytes)};
    return EFI_SUCCESS;
  };
  // The form's title says what the browser is for while it is open.
  SetTitle(GetOwnString(strings::kAttachFileTitle));
  {
    FileBrowserDialog browser(BrowserMode::kLoad, u"*.*", std::move(callbacks),
                              strings::kAttachFileTitle);
    RunModalLoop(browser, [&] { return browser.done(); });
  }
  SetTitle(GetOwnString(strings::kAsklineTitle));
}

}  // namespace parlen
