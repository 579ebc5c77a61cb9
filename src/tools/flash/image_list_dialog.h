// The list of images that the flash from disk found, newest first, with its buttons: "Update",
// "Rescan Device", and "Enter Setup" when the tool was started from the POST.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace parlen {

enum class ImageListAnswer : uint8_t { kChosen, kRescan, kEnterSetup, kLeave };

struct ImageListResult {
  ImageListAnswer answer = ImageListAnswer::kLeave;
  size_t position = 0;  // in the list, for kChosen
};

// Runs the dialog on the running graphical UI until the user decides.
ImageListResult RunImageListDialog(const std::vector<std::u16string>& labels, bool at_post);

// Which button the keys highlight: 0 none, 1 Update, 2 Enter Setup, 3 Rescan Device. Without
// "Enter Setup" position 2 is passed over.
enum class ButtonKey : uint8_t { kLeft, kRight, kTab, kUpOrDown };
int MoveButtonFocus(int focus, ButtonKey key, bool has_enter_setup);

}  // namespace parlen
