// The dialog that saves the profile to a file on a disk, or loads one: a file browser of this
// board's profile files in a dialog window.
#pragma once

#include "ui/dialogs/dialog_window.h"
#include "ui/dialogs/file_browser.h"

namespace parlen {

class ProfileDialog final : public DialogWindow {
 public:
  explicit ProfileDialog(bool save);

  // After Exit, or a save or load that succeeded.
  bool done() const { return browser_.done(); }
  FileBrowserDialog& browser() { return browser_; }

  EFI_STATUS Draw() override;
  EFI_STATUS HandleAction(ActionRecord& action) override;

 private:
  FileBrowserDialog browser_;
  // Set while a save that the user named waits for the browser to put the file in its place.
  bool save_named_ = false;
};

// Runs the dialog to its end.
void RunProfileFileDialog(bool save);

}  // namespace parlen
