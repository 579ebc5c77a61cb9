#include "ui/dialogs/message_dialog.h"

#include <algorithm>

#include "graphics/image_files.h"
#include "graphics/screen.h"
#include "graphics/shapes.h"
#include "graphics/text/font.h"
#include "graphics/text/text_image.h"
#include "platform/hii_strings.h"
#include "resources/file_guids.h"
#include "resources/string_ids.h"
#include "ui/graphical_ui.h"
#include "ui/modal_loop.h"

namespace parlen {
namespace {

constexpr FontSize kDialogFont{16, 16};
// Without its picture the body is a plain panel of this size.
constexpr Size kPlainBodySize{480, 300};
constexpr Color kPlainBodyColor = 0x14161A;
constexpr Color kRuleColor = 0xB4B4B4;
constexpr int kTextInset = 22;
constexpr int kTextTop = 18;
constexpr int kHeadingTop = 18;
constexpr int kHeadedTextTop = 107;
constexpr int kHeadedTextBottom = 13;
constexpr Point kItemsLabel{22, 70};
// Across from the dialog's inset, not from the body's edge, and 49 below the body's top.
constexpr Point kRule{18, 49};
constexpr Size kRuleSize{445, 2};
constexpr int kRuleGap = 4;
// The message's scroll bar ends this far left of the body's right edge. Below a heading it is a
// whole number of steps high; without one it stops this far above the body's bottom.
constexpr int kBarRightGap = 11;
constexpr int kHeadedBarStep = 21;
constexpr int kBarBottomGap = 8;
// Two buttons stand in a row this wide, the second this far right of the first.
constexpr int kPairWidth = 258;
constexpr int kPairStep = 172;
constexpr int kTicksPerRedraw = 10;

int BodyInset() { return IsLargeCanvas(Screen().canvas) ? 20 : 10; }

DialogButtonSet SetOf(uint32_t button_set) {
  const auto set = static_cast<DialogButtonSet>(button_set & 0xF);
  return set > DialogButtonSet::kUpdateCancel ? DialogButtonSet::kNone : set;
}

void BlendText(Surface body, Point at, std::u16string_view text) {
  BlendRectToBuffer(body, at, RenderTextToImage(text, kDialogFont, kWhite).image);
}

}  // namespace

MessageDialog::MessageDialog(const MessageDialogText& text, uint32_t button_set)
    : buttons_(SetOf(button_set)) {
  SetTitle(text.title);
  BuildBody(text);
  switch (buttons_) {
    case DialogButtonSet::kOk:
      AddButton(first_, strings::kOk, 1);
      break;
    case DialogButtonSet::kOkCancel:
      AddButton(first_, strings::kOk, 1);
      AddButton(second_, strings::kCancel, 0);
      break;
    case DialogButtonSet::kYesNo:
      AddButton(first_, strings::kYes, 1);
      AddButton(second_, strings::kNo, 0);
      break;
    case DialogButtonSet::kUpdateCancel:
      AddButton(first_, strings::kUpdate, 1);
      AddButton(second_, strings::kCancel, 0);
      break;
    case DialogButtonSet::kNone:
      break;
  }
  PlaceButtons();
}

// The dialog takes the size of its body picture, and the heading is drawn into that picture.
void MessageDialog::BuildBody(const MessageDialogText& text) {
  const LayoutMetrics& layout = Layout();
  const int inset = BodyInset();
  body_.image = CachedImage(files::kMessageBody).Clone();
  if (body_.image.empty()) {
    body_.image = Image::Allocate(kPlainBodySize, kPlainBodyColor).value_or(Image());
  }
  body_.image.per_pixel_alpha = false;
  body_.blend.key_transparent = false;
  const Size picture = body_.image.empty() ? kPlainBodySize : body_.image.size();
  const Size size{2 * inset + layout.popup_panel_left + layout.popup_panel_right + picture.width,
                  picture.height + layout.message_button_row_height + layout.popup_panel_top +
                      layout.popup_panel_bottom + 3 * inset + layout.popup_title_bar_height};
  SetRect(CentredOnScreen(size));
  body_.position = {rect().x + inset + layout.popup_panel_left,
                    rect().y + inset + layout.popup_title_bar_height + layout.popup_panel_top};

  Rect message{body_.position.x + kTextInset, body_.position.y + kTextTop,
               picture.width - 2 * kTextInset, picture.height - 2 * kTextTop};
  if (!text.heading.empty()) {
    const int heading_width = GetTextWidth(text.heading, kDialogFont);
    BlendText(body_.image, {(picture.width - heading_width) / 2, kHeadingTop}, text.heading);
    BlendText(body_.image, kItemsLabel, GetOwnString(strings::kUpdateItems));
    const Point rule{kRule.x - layout.popup_panel_left, kRule.y};
    FillRect(body_.image, Rect::At(rule, kRuleSize), kRuleColor);
    FillRect(body_.image, Rect::At({rule.x, rule.y + kRuleGap}, kRuleSize), kRuleColor);
    message.y = body_.position.y + kHeadedTextTop;
    message.height = picture.height - kHeadedTextTop - kHeadedTextBottom;
  }
  const int bar_width = layout.scroll_bar_width;
  const int bar_height =
      text.heading.empty()
          ? picture.height - kTextTop - kBarBottomGap
          : (picture.height - kHeadedTextTop - kHeadedTextBottom) / kHeadedBarStep * kHeadedBarStep;
  message_.SetScrollBarRect({body_.position.x + picture.width - bar_width - kBarRightGap, message.y,
                             bar_width, bar_height});
  message_.SetFont(kDialogFont);
  message_.SetIndent(text.indent);
  message_.SetTextColor(kWhite);
  message_.SetText(text.message);
  message_.SetRect(message);
}

void MessageDialog::AddButton(std::unique_ptr<Button>& button, EFI_STRING_ID label,
                              uint16_t result) {
  const LayoutMetrics& layout = Layout();
  button = std::make_unique<Button>();
  const EFI_GUID& pressed = IsLargeCanvas(Screen().canvas) ? files::kDialogButtonPressedLarge
                                                           : files::kDialogButtonPressedSmall;
  button->SetFaces(layout.dialog_button_images, pressed,
                   {layout.message_button_width, layout.message_button_row_height});
  button->SetText(GetOwnString(label));
  button->SetCallback([this, result](ActionRecord& action) {
    action.ClearAction();
    Finish(result);
  });
}

// Centred below the body. The large layout's faces are wider than the pair's step: there they keep
// the small row's last third between them.
void MessageDialog::PlaceButtons() {
  if (!first_) return;
  const int width = first_->rect().width;
  const int y = body_.position.y +
                (body_.image.empty() ? kPlainBodySize : body_.image.size()).height + BodyInset();
  if (!second_) {
    first_->SetPosition({rect().x + (rect().width - width) / 2, y});
    return;
  }
  int step = kPairStep;
  int row = kPairWidth;
  if (width >= kPairStep) {
    step = width + kPairWidth - kPairStep;
    row = step + width;
  }
  const int left = rect().x + (rect().width - row) / 2;
  first_->SetPosition({left, y});
  second_->SetPosition({left + step, y});
}

EFI_STATUS MessageDialog::Draw() {
  if (const EFI_STATUS status = PopupWindow::Draw(); Failed(status)) return status;
  ShowLayerOnTop(body_);
  if (first_) {
    first_->SetFocus(!second_ || selected_ == 0);
    first_->Draw();
  }
  if (second_) {
    second_->SetFocus(selected_ == 1);
    second_->Draw();
  }
  const EFI_STATUS status = message_.Draw();
  return status == EFI_NOT_FOUND ? EFI_SUCCESS : status;  // An empty message is no fault.
}

EFI_STATUS MessageDialog::HandleAction(ActionRecord& action) {
  if (done_) return EFI_ABORTED;
  const EFI_STATUS closed = PopupWindow::HandleAction(action);
  if (closed == EFI_ABORTED) return Finish(result_);
  if (closed == EFI_SUCCESS) return closed;
  for (Button* button : {first_.get(), second_.get()}) {
    if (!button) continue;
    const EFI_STATUS status = button->HandleAction(action);
    if (done_) return EFI_ABORTED;
    if (status == EFI_SUCCESS) return status;
  }
  if (action.is_pointer()) return message_.HandleAction(action);
  if (action.is_key()) return HandleKey(action);
  if (action.is_tick() && (ticks_ += static_cast<int>(action.ticks)) >= kTicksPerRedraw) {
    ticks_ = 0;
    return EFI_SUCCESS;
  }
  return EFI_UNSUPPORTED;
}

EFI_STATUS MessageDialog::HandleKey(ActionRecord& action) {
  switch (action.Code()) {
    case UiAction::kLeft:
      Select(0);
      return EFI_SUCCESS;
    case UiAction::kRight:
      Select(1);
      return EFI_SUCCESS;
    case UiAction::kNextField:
      Select(1 - selected_);
      return EFI_SUCCESS;
    case UiAction::kUp:
    case UiAction::kDown:
      (void)message_.MemoKeyScroll(action);
      return EFI_SUCCESS;
    case UiAction::kSelect:
      return Finish(selected_ == 0 ? 1 : 0);
    case UiAction::kEscape:
      return Finish(result_);
    default:
      return EFI_UNSUPPORTED;
  }
}

// The highlight that the pointer left follows the keys.
void MessageDialog::Select(int button) {
  if (!second_) button = 0;
  selected_ = button;
  if (first_) first_->SetHighlighted(selected_ == 0);
  if (second_) second_->SetHighlighted(selected_ == 1);
}

EFI_STATUS MessageDialog::Finish(uint16_t result) {
  done_ = true;
  result_ = result;
  return EFI_ABORTED;
}

Result<uint16_t> ShowMessageDialog(const MessageDialogText& text, uint32_t button_set) {
  const ScopedGraphicalUi ui;
  if (Failed(ui.status())) return Error{ui.status()};
  MessageDialog dialog(text, button_set);
  const EFI_STATUS status = RunModalLoop(dialog, [&] { return dialog.done(); });
  if (Failed(status) && status != EFI_ABORTED) return Error{status};
  return dialog.result();
}

}  // namespace parlen
