// The large message window of the board's tools: a picture for its body, an optional heading, a
// message that scrolls when it is long, and one or two buttons.
#pragma once

#include <memory>
#include <string>

#include "platform/result.h"
#include "ui/controls/memo_control.h"
#include "ui/dialogs/popup_window.h"

namespace parlen {

// Other drivers pass these numbers; only the low four bits count.
enum class DialogButtonSet : uint8_t {
  kNone = 0,
  kOk = 1,
  kOkCancel = 2,
  kYesNo = 3,
  kUpdateCancel = 4,
};

struct MessageDialogText {
  std::u16string title;
  std::u16string message;  // Lines end at line feeds; carriage returns are dropped.
  std::u16string heading;  // Empty for none.
  // With more than 0, lines that go on after a break at a blank begin with that many blanks.
  size_t indent = 0;
};

class MessageDialog final : public PopupWindow {
 public:
  MessageDialog(const MessageDialogText& text, uint32_t button_set);

  // Set by either button, Enter, Esc and the close button.
  bool done() const { return done_; }
  // 1 when the first button (Ok, Yes, Update) was chosen, else 0.
  uint16_t result() const { return result_; }
  const MemoControl& message() const { return message_; }

  EFI_STATUS Draw() override;
  // EFI_ABORTED once the dialog is done.
  EFI_STATUS HandleAction(ActionRecord& action) override;

 private:
  void BuildBody(const MessageDialogText& text);
  void AddButton(std::unique_ptr<Button>& button, EFI_STRING_ID label, uint16_t result);
  void PlaceButtons();
  EFI_STATUS HandleKey(ActionRecord& action);
  void Select(int button);
  EFI_STATUS Finish(uint16_t result);

  DialogButtonSet buttons_;
  Layer body_;
  MemoControl message_;
  std::unique_ptr<Button> first_;
  std::unique_ptr<Button> second_;  // None in an Ok dialog.
  int selected_ = 1;                // Of the two buttons, starting on the second.
  int ticks_ = 0;
  bool done_ = false;
  uint16_t result_ = 0;
};

// Runs the dialog to its end and gives its result.
Result<uint16_t> ShowMessageDialog(const MessageDialogText& text, uint32_t button_set);

}  // namespace parlen
