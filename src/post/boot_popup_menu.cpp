#include "post/boot_popup_menu.h"

#include <algorithm>

#include "boot/flow_state.h"
#include "graphics/console/text_screen.h"
#include "graphics/screen.h"
#include "graphics/text/font.h"
#include "graphics/text/text_block.h"
#include "platform/hii_strings.h"
#include "post/boot_menu.h"
#include "post/post_images.h"
#include "resources/string_ids.h"
#include "uefi/services.h"
#include "ui/board_ui.h"
#include "ui/controls/date_time_item.h"
#include "ui/dialogs/selection_list.h"
#include "ui/graphical_ui.h"
#include "ui/modal_loop.h"
#include "ui/simple_layers.h"
#include "ui/ui_host.h"

namespace parlen {
namespace {

constexpr int kMinTextWidth = 272;
constexpr int kTextMargins = 32;
constexpr int kListTop = 19;
constexpr int kMessageRows = 2;
constexpr Point kMessageOffset{8, 24};
constexpr uint8_t kWhiteOnNothing = 0xFF;
constexpr int kButtonPadding = 16;
constexpr int kButtonGap = 16;        // Between the two, below them, and up to the separator.
constexpr int kButtonOverhang = 480;  // How much wider than the list the two may be.
constexpr int kSeparatorLeft = 24;
constexpr int kSeparatorRight = 32;
constexpr Color kSeparatorColor = 0xACADB1;

// Flat, like the pictures of the other dialogs' buttons, whose width does not suit these texts.
constexpr uint32_t kFlatBox = box_style::kRounded | box_style::kFill;
constexpr ButtonStyles kButtonStyles{kFlatBox, kFlatBox, kFlatBox};
constexpr ButtonPalette kButtonPalette{.outer_border = 0x9C7D00,
                                       .normal_text = kWhite,
                                       .highlighted_text = kBlack,
                                       .highlighted_fill = 0xFFC600,
                                       .normal_fill = 0x2A2E36};

class BootPopupMenu final : public SelectionList {
 public:
  explicit BootPopupMenu(std::vector<BootMenuEntry> entries) {
    std::vector<ListItem> rows;
    rows.reserve(entries.size());
    for (BootMenuEntry& entry : entries)
      rows.push_back({std::move(entry.name), entry.boot_now_index});
    SetItems(std::move(rows));
    const bool empty = items().empty();
    SetTitle(GetOwnString(empty ? strings::kInformation : strings::kSelectBootDevice));
    if (empty) message_ = GetOwnString(strings::kNoBootDeviceDetected);
    LayOut(GetOwnString(strings::kEnterSetup),
           GetOwnString(empty ? strings::kReboot : strings::kBootDefault));

    SetCallback([this](std::optional<size_t> index) {
      if (index) Flow().boot_menu_choice = static_cast<uint16_t>(*index);
      done_ = true;
    });
    setup_button_.SetCallback([this](ActionRecord&) { RequestEnterSetup(done_); });
    second_button_.SetCallback([this, empty](ActionRecord&) {
      if (empty) RuntimeServices().ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
      done_ = true;
    });
  }

  bool done() const { return done_; }

  EFI_STATUS Draw() override {
    if (const EFI_STATUS status = SelectionList::Draw(); Failed(status)) return status;
    if (!message_.empty()) {
      DrawTextWithAttribute(geometry().first_row.origin() + kMessageOffset, message_, Screen().font,
                            kWhiteOnNothing);
    }
    setup_button_.Draw();
    second_button_.Draw();
    clock_.Draw();
    const int y = setup_button_.rect().y - kButtonGap;
    AddLineLayer({rect().x + kSeparatorLeft, y}, {rect().right() - kSeparatorRight, y},
                 kSeparatorColor);
    return EFI_SUCCESS;
  }

  EFI_STATUS HandleAction(ActionRecord& action) override {
    for (Button* button : {&setup_button_, &second_button_}) {
      // Once the keys move something, a resting pointer must not catch the Enter that follows.
      if (action.is_key() && action.Code() != UiAction::kSelect) button->SetHighlighted(false);
      if (!Failed(button->HandleAction(action))) return EFI_SUCCESS;
    }
    if (!Failed(SelectionList::HandleAction(action))) {
      if (focused()) MoveFocusTo(*this);
      return EFI_SUCCESS;
    }
    if (action.is_key() && action.Code() == UiAction::kNextField) {
      MoveFocusTo(NextInFocusOrder());
      return EFI_SUCCESS;
    }
    return clock_.HandleAction(action);
  }

 private:
  ControlBase& NextInFocusOrder() {
    if (focused()) return setup_button_;
    if (setup_button_.focused()) return second_button_;
    return *this;
  }

  void MoveFocusTo(const ControlBase& wanted) {
    for (ControlBase* part :
         std::initializer_list<ControlBase*>{this, &setup_button_, &second_button_}) {
      part->SetFocus(part == &wanted);
    }
  }

  void LayOut(std::u16string_view setup_text, std::u16string_view second_text) {
    const LayoutMetrics& layout = Layout();
    const FontSize font = Screen().font;
    const int most = MaximumSize().width - 2 * layout.list_pad_left;
    const int scroll_bar = model().scrolls() ? ListGeometry::kScrollBarRoom : 0;
    const int text_width =
        items().empty() ? GetTextWidth(message_, font) : std::max(WidestItem(), kMinTextWidth);
    int width = std::min(text_width + kTextMargins + scroll_bar, most);

    const int button_width = std::min(
        {std::max(GetTextWidth(setup_text, font), GetTextWidth(second_text, font)) + kButtonPadding,
         (width + kButtonOverhang) / 2, (most - kButtonGap) / 2});
    const Size button{button_width, layout.boot_menu_button_height};
    const int button_row = 2 * button.width + kButtonGap;
    width = std::max(width, button_row);

    const int rows = items().empty() ? kMessageRows : model().visible_rows();
    const int head = layout.list_pad_top + kListTop;
    const int foot = layout.list_pad_bottom + button.height + 2 * kButtonGap;
    const Rect popup =
        CentredOnScreen({width + 2 * layout.list_pad_left, head + rows * layout.row_height + foot});
    SetGeometry(
        {popup,
         {popup.x + layout.list_pad_left, popup.y + head, width - scroll_bar, layout.row_height}});

    const Rect first = Rect::At(
        {popup.x + (popup.width - button_row) / 2, popup.bottom() - button.height - kButtonGap},
        button);
    PlacePopupButton(setup_button_, first, setup_text);
    PlacePopupButton(second_button_, first.Moved({button.width + kButtonGap, 0}), second_text);
  }

  Button setup_button_;
  Button second_button_;  // "Boot Default", or "Reboot" when there is nothing to boot.
  DateTimeItem clock_{DateTimeItem::Use::kClockOnly};
  std::u16string message_;
  bool done_ = false;
};

struct BootMenuHost final : UiHost {
  void HandleCaptureKey(ActionRecord&) override { BoardUi().capture_screen(); }
};

}  // namespace

void PlacePopupButton(Button& button, Rect area, std::u16string_view text) {
  button.SetRect(area);
  button.SetText(CutWithEllipsis(text, Screen().font, area.width));
  button.SetBoxStyles(kButtonStyles);
  button.SetPalette(kButtonPalette);
}

void ShowGraphicalBootMenu() {
  StopAnimationsAndClear();
  if (Failed(StartGraphicalUi())) return;
  {
    BootMenuHost host;
    const ScopedUiHost current_host(host);
    BootPopupMenu menu(BootMenuEntries());
    StartMouse();
    RunModalLoop(menu, [&] { return menu.done(); });
  }
  StopMouse();
  StopGraphicalUi();
  ClearConsole(kNormalText);
}

}  // namespace parlen
