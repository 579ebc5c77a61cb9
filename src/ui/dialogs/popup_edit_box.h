// The small box with a title and one entry field, for passwords and names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "uefi/hii.h"
#include "ui/controls/edit_buffer.h"
#include "ui/controls/edit_view.h"
#include "ui/dialogs/popup_window.h"

namespace parlen {

enum class EntryMode { kPlain, kMasked };

class PopupEditBox final : public PopupWindow {
 public:
  // Sizes itself to the title and the text, and centres itself. The text is cut to `max_length`.
  PopupEditBox(std::u16string title, size_t max_length, EntryMode mode, std::u16string_view text);

  std::u16string_view text() const { return buffer_.text(); }
  // Enter was pressed. A cancel makes HandleAction answer EFI_ABORTED.
  bool accepted() const { return accepted_; }

  EFI_STATUS SetFocus(bool focus) override { return StoreFocusFlag(focus); }
  EFI_STATUS Draw() override;
  EFI_STATUS HandleAction(ActionRecord& action) override;

 private:
  Rect FieldRect() const;
  void HandleKey(const ActionRecord& action);
  void Type(const KeyCodeData& data);

  EditBuffer buffer_;
  EditView view_{buffer_, EditView::Look::kPlain};
  bool accepted_ = false;
};

// Runs a box to its end, inside or outside setup; `prompt` is one of the driver's own strings.
// Nothing for a cancel, or when the box cannot be shown. Wiping a password is the caller's task.
std::optional<std::u16string> PopupTextEntry(EFI_STRING_ID prompt, size_t max_length,
                                             EntryMode mode, std::u16string_view text = {});

}  // namespace parlen
