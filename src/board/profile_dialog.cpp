#include "board/profile_dialog.h"

#include <utility>

#include "board/profiles.h"
#include "platform/hii_strings.h"
#include "resources/string_ids.h"
#include "ui/graphical_ui.h"
#include "ui/modal_loop.h"

namespace parlen {
namespace {

EFI_STRING_ID TitleOf(bool save) {
  return save ? strings::kSaveProfileTitle : strings::kLoadProfileTitle;
}

}  // namespace

ProfileDialog::ProfileDialog(bool save)
    : browser_(save ? BrowserMode::kSave : BrowserMode::kLoad, u"*.BIN",
               {.on_folder_read = FilterProfileFiles,
                .describe = DescribeProfileFile,
                .on_save = [this](const File& file) { return WriteProfileFile(file, save_named_); },
                .on_load = ReadProfileFile},
               TitleOf(save)) {
  SetTitle(GetOwnString(TitleOf(save)));
}

EFI_STATUS ProfileDialog::Draw() {
  if (const EFI_STATUS status = DialogWindow::Draw(); Failed(status)) return status;
  return browser_.Draw();
}

EFI_STATUS ProfileDialog::HandleAction(ActionRecord& action) {
  const EFI_STATUS status = DialogWindow::HandleAction(action);
  if (status == EFI_SUCCESS || status == EFI_ABORTED) return status;
  const EFI_STATUS answer = browser_.HandleAction(action);
  // The browser commits the written file after the write, and only then is the profile saved.
  if (std::exchange(save_named_, false)) TellProfileSaved(browser_.done());
  return answer;
}

void RunProfileFileDialog(bool save) {
  const ScopedGraphicalUi ui;
  if (Failed(ui.status())) return;
  ProfileDialog dialog(save);
  (void)RunModalLoop(dialog, [&] { return dialog.done(); });
}

}  // namespace parlen
