#include "ui/controls/language_selector.h"

#include <algorithm>

#include "boot/access.h"
#include "graphics/screen.h"
#include "graphics/text/font.h"
#include "platform/hii_strings.h"
#include "platform/languages.h"
#include "resources/string_ids.h"
#include "ui/ui_host.h"

namespace parlen {
namespace {

constexpr int kScrollBarGap = 8;
constexpr int kCanvasMargin = 16;

bool IsLanguageName(std::u16string_view text) {
  for (EFI_STRING_ID id = strings::kNameEnglish; id <= strings::kNameTraditionalChinese; ++id) {
    if (GetOwnString(id) == text) return true;
  }
  return false;
}

}  // namespace

LanguageSelector::LanguageSelector() {
  button_.SetFaces(Layout().language_button_images,
                   Layout().frame_rect(FrameType::kLanguage).size());
  button_.SetCallback([this](ActionRecord&) { Open(); });
}

EFI_STATUS LanguageSelector::SetFocus(bool focus) {
  return list() ? EFI_UNSUPPORTED : StoreFocusFlag(focus);
}

void LanguageSelector::Open() {
  if (list() || (GetAccessLevel() == AccessLevel::kUser && GetPasswordFlags().any())) return;
  OptionControl::Open();
  if (!list()) return;
  const std::u16string title = GetOwnString(strings::kLanguageTitle);
  list()->SetTitle(title);
  list()->SetGeometry(PlaceList(title, list()->model()));
  button_.SetHighlighted(false);
}

ListGeometry LanguageSelector::PlaceList(std::u16string_view title, const ListModel& rows) const {
  const LayoutMetrics& layout = Layout();
  const Rect& button = rect();
  // The title is centred in a bar that also holds the close button: it gets the button's room on
  // either side, and as much again.
  const int title_room = GetTextWidth(title, layout.popup_title_font) +
                         2 * (2 * layout.popup_close_button_size + layout.popup_close_right_inset);
  const Size row{std::max(layout.language_list_extra_width + button.width,
                          title_room - 2 * layout.language_list_text_x),
                 layout.item_top_margin + Screen().line_height()};
  const int head = layout.popup_title_bar_height + layout.list_pad_top;

  Rect popup;
  popup.width = 2 * layout.language_list_text_x + row.width +
                (rows.scrolls() ? layout.scroll_bar_width + kScrollBarGap : 0);
  popup.height = head + rows.visible_rows() * row.height + layout.list_pad_bottom;
  popup.x = button.x - popup.width / 4;
  if (popup.right() >= Screen().canvas.width - kCanvasMargin) {
    popup.x = button.right() - popup.width;
  }
  // Clear of the button and the clock, which are drawn while the list is open.
  popup.y = button.y - layout.popup_shadow_bottom - popup.height;
  return {popup, Rect::At({popup.x + layout.language_list_text_x, popup.y + head}, row)};
}

void LanguageSelector::OnOptionListClosed(std::optional<size_t> id) {
  const std::string before(CurrentLanguage());
  OptionControl::OnOptionListClosed(id);
  if (CurrentLanguage() != before && CurrentUiHost()) CurrentUiHost()->RequestRepaint();
}

EFI_STATUS LanguageSelector::Draw() {
  if (DrawPopup(list())) return EFI_SUCCESS;
  const std::u16string name = ValueText();
  button_.SetText(IsLanguageName(name) ? name : u"");
  button_.SetPosition(rect().origin());
  button_.SetFocus(focused());
  return button_.Draw();
}

EFI_STATUS LanguageSelector::HandleAction(ActionRecord& action) {
  return list() ? OptionControl::HandleAction(action) : button_.HandleAction(action);
}

}  // namespace parlen
