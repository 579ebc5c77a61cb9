// The box with a title, a text and, by its type, buttons or a progress bar.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/hii_strings.h"
#include "platform/result.h"
#include "ui/controls/memo_control.h"
#include "ui/controls/progress_bar.h"
#include "ui/dialogs/popup_window.h"

namespace parlen {

// Other drivers pass these numbers. Only the low four bits count, and 8 to 15 are kOk.
enum class MessageBoxType : uint8_t {
  kNoButtons = 0,  // Enter does not end it.
  kOk = 1,
  kOkCancel = 2,
  kYesNo = 3,
  kUnlabelledChoice = 4,  // Left and Right choose among answers that are not drawn.
  kProgress = 5,
  kBlank = 6,
  kYesNoDefaultNo = 7,
};

inline constexpr uint8_t kFirstButton = 0;   // Ok, Yes.
inline constexpr uint8_t kSecondButton = 1;  // Cancel, No; also Esc and the close button.
inline constexpr uint8_t kNoChoice = 255;

class MessageBox : public PopupWindow {
 public:
  // Sizes itself to the texts, within the screen, and centres itself.
  MessageBox(std::u16string title, std::u16string_view text, MessageBoxType type);

  // The box keeps its size.
  void SetText(std::u16string text) { body_.SetText(std::move(text)); }
  void SetProgress(uint32_t total, uint32_t current) { progress_.SetValue(total, current); }
  // For kUnlabelledChoice.
  void SetChoiceCount(int count) { choice_count_ = count; }
  MessageBoxType type() const { return type_; }
  // Set once the user has answered.
  std::optional<uint8_t> result() const { return result_; }

  EFI_STATUS SetFocus(bool focus) override { return StoreFocusFlag(focus); }
  EFI_STATUS Draw() override;
  EFI_STATUS HandleAction(ActionRecord& action) override;

 private:
  void SizeMessageBox(std::u16string_view text);
  void AddButtons(std::initializer_list<EFI_STRING_ID> labels);
  void PlaceProgressBar();
  EFI_STATUS HandlePointer(ActionRecord& action);
  void MoveChoice(int by);
  EFI_STATUS Cancel(ActionRecord& action);

  MessageBoxType type_;
  MemoControl body_;
  ProgressBar progress_;
  std::vector<std::unique_ptr<Button>> buttons_;
  int choice_count_ = 0;
  int choice_ = kFirstButton;
  std::optional<uint8_t> result_;
};

// Each of these runs a box to its end, inside or outside setup, and gives the chosen button.
Result<uint8_t> ShowTextMessageBox(std::u16string_view title, std::u16string_view text,
                                   MessageBoxType type);

struct MessageDescriptor {
  EFI_STRING_ID title = 0;  // 0 or 0xFFFF: none.
  EFI_STRING_ID text = 0;
  EFI_HII_HANDLE package = OwnPackage();
};
// kNoChoice when the box cannot be shown.
uint8_t ShowMessageBox(const MessageDescriptor& message, MessageBoxType type);

inline uint8_t ShowMessageBoxByIds(EFI_STRING_ID title, EFI_STRING_ID text, MessageBoxType type) {
  return ShowMessageBox({title, text}, type);
}

}  // namespace parlen
