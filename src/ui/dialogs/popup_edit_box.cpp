#include "ui/dialogs/popup_edit_box.h"

#include <algorithm>

#include "graphics/screen.h"
#include "graphics/text/font.h"
#include "platform/hii_strings.h"
#include "platform/hooks.h"
#include "ui/graphical_ui.h"
#include "ui/modal_loop.h"

namespace parlen {
namespace {

constexpr int kTitleLineHeight = 19;

}  // namespace

PopupEditBox::PopupEditBox(std::u16string title, size_t max_length, EntryMode mode,
                           std::u16string_view text) {
  SetTitle(std::move(title));
  buffer_.SetCapacity(max_length);
  buffer_.SetText(text.substr(0, max_length));
  view_.set_masked(mode == EntryMode::kMasked);

  const LayoutMetrics& layout = Layout();
  const int content = std::max(TitleWidth(), GetTextWidth(buffer_.text(), Screen().font));
  SetRect(
      CentredOnScreen({std::min(layout.edit_box_pad_x + content, MaximumSize().width),
                       layout.edit_box_pad_top + layout.edit_box_gap + layout.edit_box_pad_bottom +
                           layout.edit_box_margin + Screen().line_height()}));
}

Rect PopupEditBox::FieldRect() const {
  const LayoutMetrics& layout = Layout();
  return {rect().x + layout.edit_box_field_inset,
          rect().y + layout.edit_box_pad_top + layout.edit_box_gap + kTitleLineHeight,
          rect().width - 2 * layout.edit_box_field_inset, layout.edit_field_height};
}

EFI_STATUS PopupEditBox::Draw() {
  if (const EFI_STATUS status = PopupWindow::Draw(); Failed(status)) return status;
  return view_.DrawActive(FieldRect());
}

EFI_STATUS PopupEditBox::HandleAction(ActionRecord& action) {
  const EFI_STATUS status = PopupWindow::HandleAction(action);
  const UiAction code = action.Code();
  if (status == EFI_ABORTED || code == UiAction::kEscape) {
    buffer_.CancelEdit();
    return EFI_ABORTED;
  }
  if (action.is_tick()) return view_.Tick() ? EFI_SUCCESS : EFI_UNSUPPORTED;

  if (code == UiAction::kSelect) {
    accepted_ = true;
  } else if (action.is_key()) {
    HandleKey(action);
  } else if (code == UiAction::kPointerPress && action.IsPointerIn(FieldRect())) {
    buffer_.MoveCaretTo(view_.IndexAt(FieldRect(), action.pointer.x));
  } else {
    return status;
  }
  return EFI_SUCCESS;
}

void PopupEditBox::HandleKey(const ActionRecord& action) {
  const UiAction code = action.Code();
  if (code == UiAction::kUp || code == UiAction::kDown) return;
  if (!buffer_.ApplyEditingKey(code)) Type(action.key);
}

void PopupEditBox::Type(const KeyCodeData& data) {
  const char16_t character = data.key.UnicodeChar;
  if (character == 0) {
    if (!IsLockKeyOrBlank(data)) HookSetupKeyHandled();
  } else if (character < u' ' || (view_.masked() && character > u'~')) {
    HookSetupKeyHandled();
  } else {
    buffer_.Insert(character);
  }
}

std::optional<std::u16string> PopupTextEntry(EFI_STRING_ID prompt, size_t max_length,
                                             EntryMode mode, std::u16string_view text) {
  const ScopedGraphicalUi ui;
  if (Failed(ui.status())) return std::nullopt;
  PopupEditBox box(GetOwnString(prompt), max_length, mode, text);
  if (Failed(RunModalLoop(box, [&] { return box.accepted(); }))) return std::nullopt;
  return std::u16string(box.text());
}

}  // namespace parlen
