#include "ui/dialogs/message_box.h"

#include <algorithm>

#include "graphics/screen.h"
#include "graphics/text/font.h"
#include "graphics/text/formatted_text.h"
#include "resources/string_ids.h"
#include "ui/graphical_ui.h"
#include "ui/modal_loop.h"

namespace parlen {
namespace {

constexpr EFI_STRING_ID kNoString = 0xFFFF;

MessageBoxType KindOf(MessageBoxType type) {
  const auto kind = static_cast<MessageBoxType>(static_cast<uint8_t>(type) & 0x0F);
  return kind > MessageBoxType::kYesNoDefaultNo ? MessageBoxType::kOk : kind;
}

int WidestLine(std::u16string_view text) {
  int widest = 0;
  for (const std::u16string& line : SplitTextLines(text)) {
    widest = std::max(widest, GetTextWidth(StripColorEscapes(line), Screen().font));
  }
  return widest;
}

std::u16string TextOf(EFI_HII_HANDLE package, EFI_STRING_ID id) {
  return id == 0 || id == kNoString ? std::u16string() : GetHiiString(package, id);
}

}  // namespace

MessageBox::MessageBox(std::u16string title, std::u16string_view text, MessageBoxType type)
    : type_(KindOf(type)) {
  SetTitle(std::move(title));
  body_.SetText(std::u16string(text));
  body_.SetTextColor(kWhite);
  SizeMessageBox(text);
  switch (type_) {
    case MessageBoxType::kOk:
      AddButtons({strings::kOk});
      break;
    case MessageBoxType::kOkCancel:
      AddButtons({strings::kOk, strings::kCancel});
      break;
    case MessageBoxType::kYesNoDefaultNo:
      choice_ = kSecondButton;
      [[fallthrough]];
    case MessageBoxType::kYesNo:
      AddButtons({strings::kYes, strings::kNo});
      break;
    case MessageBoxType::kProgress:
      PlaceProgressBar();
      break;
    default:
      break;
  }
}

// A text too wide for the screen is wrapped, and one too tall for it scrolls.
void MessageBox::SizeMessageBox(std::u16string_view text) {
  const LayoutMetrics& layout = Layout();
  const MessageBoxMetrics& box = layout.message_box;
  const int sides = 2 * box.body_left;
  const int width = std::clamp(std::max(TitleWidth(), WidestLine(text)) + sides, box.min_width,
                               MaximumSize().width);

  const int button_row =
      type_ == MessageBoxType::kNoButtons ? 0 : layout.message_button_row_height + box.button_gap;
  const int surround = box.body_top + box.button_gap + button_row + layout.popup_panel_bottom;
  const int body_height =
      std::min(body_.GetMemoHeight(width - sides), MaximumSize().height - surround);

  SetRect(CentredOnScreen({width, surround + body_height}));
  body_.SetRect({rect().x + box.body_left, rect().y + box.body_top, width - sides, body_height});
}

// Each button is centred in an equal share of the width.
void MessageBox::AddButtons(std::initializer_list<EFI_STRING_ID> labels) {
  const LayoutMetrics& layout = Layout();
  choice_count_ = static_cast<int>(labels.size());
  Rect share{rect().x, body_.rect().bottom() + layout.message_box.button_gap,
             rect().width / choice_count_, layout.message_button_row_height};
  for (const EFI_STRING_ID label : labels) {
    const auto index = static_cast<uint8_t>(buttons_.size());
    Button& button = *buttons_.emplace_back(std::make_unique<Button>());
    button.SetFaces(layout.dialog_button_images, {layout.message_button_width, share.height});
    button.SetPosition(share.Centred(button.rect().size()).origin());
    button.SetText(GetOwnString(label));
    button.SetCallback([this, index](ActionRecord&) { result_ = index; });
    share.x += share.width;
  }
}

void MessageBox::PlaceProgressBar() {
  const MessageBoxMetrics& box = Layout().message_box;
  const Rect row{body_.rect().x, body_.rect().bottom() + box.button_gap, body_.rect().width,
                 Layout().message_button_row_height};
  progress_.SetRect(row.Centred({row.width, box.progress_bar_height}));
}

EFI_STATUS MessageBox::Draw() {
  if (const EFI_STATUS status = PopupWindow::Draw(); Failed(status)) return status;
  for (int i = 0; i < std::ssize(buttons_); ++i) {
    buttons_[i]->SetFocus(i == choice_);
    buttons_[i]->Draw();
  }
  if (type_ == MessageBoxType::kProgress) progress_.Draw();
  body_.Draw();
  return EFI_SUCCESS;
}

EFI_STATUS MessageBox::HandleAction(ActionRecord& action) {
  const EFI_STATUS status = PopupWindow::HandleAction(action);
  const UiAction code = action.Code();
  if (status == EFI_ABORTED || code == UiAction::kEscape) return Cancel(action);
  if (action.is_pointer()) return Failed(HandlePointer(action)) ? status : EFI_SUCCESS;
  if (!action.is_key()) return EFI_UNSUPPORTED;

  // Keys never go to the buttons: the one under a resting pointer would take Enter for itself.
  body_.MemoKeyScroll(action);
  if (code == UiAction::kLeft) MoveChoice(-1);
  if (code == UiAction::kRight) MoveChoice(1);
  if (code == UiAction::kSelect && type_ != MessageBoxType::kNoButtons) result_ = choice_;
  return EFI_SUCCESS;
}

EFI_STATUS MessageBox::HandlePointer(ActionRecord& action) {
  EFI_STATUS status = body_.HandleAction(action);
  for (int i = 0; i < std::ssize(buttons_); ++i) {
    if (Failed(buttons_[i]->HandleAction(action))) continue;
    if (buttons_[i]->highlighted()) choice_ = i;
    status = EFI_SUCCESS;
  }
  return status;
}

void MessageBox::MoveChoice(int by) {
  choice_ = std::max(std::min(choice_ + by, choice_count_ - 1), 0);
  for (const auto& button : buttons_) button->SetHighlighted(false);
}

EFI_STATUS MessageBox::Cancel(ActionRecord& action) {
  result_ = kSecondButton;
  action.ClearAction();
  return EFI_SUCCESS;
}

Result<uint8_t> ShowTextMessageBox(std::u16string_view title, std::u16string_view text,
                                   MessageBoxType type) {
  const ScopedGraphicalUi ui;
  if (Failed(ui.status())) return Error{ui.status()};
  MessageBox box(std::u16string(title), text, type);
  const EFI_STATUS status = RunModalLoop(box, [&] { return box.result().has_value(); });
  if (Failed(status)) return Error{status};
  return *box.result();
}

uint8_t ShowMessageBox(const MessageDescriptor& message, MessageBoxType type) {
  const auto choice = ShowTextMessageBox(TextOf(message.package, message.title),
                                         TextOf(message.package, message.text), type);
  return choice ? *choice : kNoChoice;
}

}  // namespace parlen
