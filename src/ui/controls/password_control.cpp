#include "ui/controls/password_control.h"

#include <algorithm>
#include <optional>
#include <string>

#include "boot/access.h"
#include "browser/browser_view.h"
#include "browser/hdd_page.h"
#include "browser/question.h"
#include "browser/question_access.h"
#include "platform/text.h"
#include "resources/string_ids.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/popup_edit_box.h"

namespace parlen {
namespace {

// One masked entry, which is wiped when it goes. Setup's own and the drives' passwords know no
// case.
class TypedPassword {
 public:
  TypedPassword(const ControlInfo& question, EFI_STRING_ID prompt)
      : text_(PopupTextEntry(prompt, GetQuestionMaximum(question.opcode), EntryMode::kMasked)) {
    if (!text_ || !NeedsPasswordEncoding(question)) return;
    for (char16_t& character : *text_) character = ToUpperAscii(character);
  }
  TypedPassword(const TypedPassword&) = delete;
  TypedPassword& operator=(const TypedPassword&) = delete;
  ~TypedPassword() {
    if (text_) ZeroAndFreeString(*text_);
  }

  bool cancelled() const { return !text_; }
  std::u16string_view text() const { return *text_; }

 private:
  std::optional<std::u16string> text_;
};

void ShowError(EFI_STRING_ID text) {
  ShowMessageBoxByIds(strings::kError, text, MessageBoxType::kOk);
}

// The question stands for a password of the drive whose page is open, which keeps it itself.
bool IsDrivePassword(const ControlInfo& question) {
  return question.variable == variable_index::kHddSecurity;
}

HddPasswordType DrivePasswordType(const ControlInfo& question) {
  return HddPasswordTypeAt(GetQuestionOffset(question));
}

bool HasPassword(const ControlInfo& question) {
  if (IsDrivePassword(question)) {
    return NeedsCurrentHddPassword(CurrentHddIndex(), DrivePasswordType(question));
  }
  const Bytes stored = GetQuestionValue(question);
  // Encoding may turn any character into a zero.
  return NeedsPasswordEncoding(question)
             ? std::any_of(stored.begin(), stored.end(), [](uint8_t byte) { return byte != 0; })
             : Load<char16_t>(stored).value_or(0) != 0;
}

}  // namespace

EFI_STATUS PasswordControl::Draw() {
  const ControlState state = Condition();
  if (!IsVisible(state)) return EFI_UNSUPPORTED;
  DrawPrompt(state == ControlState::kGrayed);
  return EFI_SUCCESS;
}

EFI_STATUS PasswordControl::HandleAction(ActionRecord& action) {
  if (!TakesInput()) return EFI_UNSUPPORTED;
  const UiAction code = action.Code();
  const Rect prompt{rect().x, rect().y, PromptRect().width, rect().height};
  const bool chosen = action.is_key()
                          ? code == UiAction::kSelect
                          : action.IsPointerIn(prompt) &&
                                (code == UiAction::kSelect || code == UiAction::kPointerPress);
  if (!chosen) return EFI_UNSUPPORTED;
  RunPasswordChange();
  return EFI_SUCCESS;
}

void PasswordControl::RunPasswordChange() {
  if (!CheckCurrentPassword()) return;

  const TypedPassword password(info(), strings::kCreateNewPassword);
  if (password.cancelled()) return;
  // The empty password takes the protection off.
  if (!password.text().empty() && password.text().size() < GetQuestionMinimum(info().opcode)) {
    return ShowError(strings::kInvalidInputRange);
  }

  const TypedPassword confirmation(info(), strings::kConfirmNewPassword);
  if (confirmation.cancelled()) return;
  if (confirmation.text() != password.text()) return ShowError(strings::kInvalidPassword);
  StorePassword(password.text());
}

bool PasswordControl::CheckCurrentPassword() const {
  if (!HasPassword(info())) return true;
  const TypedPassword current(info(), strings::kEnterCurrentPassword);
  if (current.cancelled()) return false;
  if (PasswordMatches(current.text())) return true;
  ShowError(strings::kInvalidPassword);
  return false;
}

bool PasswordControl::PasswordMatches(std::u16string_view typed) const {
  if (IsDrivePassword(info())) {
    return !Failed(UnlockHddWithPassword(CurrentHddIndex(), typed, DrivePasswordType(info())));
  }
  Bytes stored = GetQuestionValue(info());
  if (NeedsPasswordEncoding(info())) return stored == CopyAndEncodePassword(typed, stored.size());
  std::u16string text = TextFromBytes(stored);
  const bool matches = text == typed;
  ZeroAndFreeString(text);
  WipeBytes(stored);
  return matches;
}

void PasswordControl::StorePassword(std::u16string_view password) {
  if (Failed(CommitQuestionText(info(), password))) return ShowError(strings::kInvalidPassword);
  if (!IsDrivePassword(info())) return;

  const EFI_STATUS status = SetHddPassword(CurrentHddIndex(), password, DrivePasswordType(info()));
  SelectHddForForms(CurrentHddIndex());
  View().RedrawEverything();
  if (status == EFI_NOT_FOUND) return ShowError(strings::kHddPasswordUnsupported);
  if (Failed(status)) ShowError(strings::kDriveRefusedPassword);
}

}  // namespace parlen
