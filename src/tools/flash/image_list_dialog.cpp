#include "tools/flash/image_list_dialog.h"

#include <algorithm>

#include "boot/flow_state.h"
#include "graphics/screen.h"
#include "graphics/text/font.h"
#include "graphics/text/text_block.h"
#include "platform/hii_strings.h"
#include "post/boot_popup_menu.h"
#include "resources/string_ids.h"
#include "ui/controls/button.h"
#include "ui/controls/date_time_item.h"
#include "ui/dialogs/selection_list.h"
#include "ui/modal_loop.h"
#include "ui/simple_layers.h"

namespace parlen {
namespace {

constexpr int kMinLabelWidth = 29;
constexpr int kRowMargins = 32;
constexpr int kButtonPadding = 16;
constexpr int kButtonGap = 8;
constexpr int kButtonOverhang = 488;
constexpr int kListTop = 19;
constexpr int kExtraHeight = 51;
constexpr int kSeparatorLeft = 24;
constexpr int kSeparatorRight = 32;
constexpr Color kSeparatorColor = 0xACADB1;
constexpr int kTicksPerRedraw = 10;

enum Focus { kNoButton = 0, kUpdateButton = 1, kSetupButton = 2, kRescanButton = 3 };

class ImageListDialog final : public SelectionList {
 public:
  ImageListDialog(const std::vector<std::u16string>& labels, bool at_post) : at_post_(at_post) {
    std::vector<ListItem> rows;
    for (size_t index = 0; index < labels.size(); ++index) rows.push_back({labels[index], index});
    SetItems(std::move(rows));
    SetTitle(GetOwnString(strings::kBurnway));
    SetCallback([this](std::optional<size_t> id) {
      if (id) result_ = {ImageListAnswer::kChosen, *id};
      done_ = true;
    });
    update_.SetCallback([this](ActionRecord&) { Choose(); });
    rescan_.SetCallback([this](ActionRecord&) {
      result_.answer = ImageListAnswer::kRescan;
      done_ = true;
    });
    setup_.SetCallback([this](ActionRecord&) {
      result_.answer = ImageListAnswer::kEnterSetup;
      RequestEnterSetup(done_);
    });
    LayOut();
  }

  bool done() const { return done_; }
  ImageListResult result() const { return result_; }

  EFI_STATUS Draw() override {
    if (const EFI_STATUS status = SelectionList::Draw(); Failed(status)) return status;
    for (Button* button : Buttons()) button->Draw();
    clock_.Draw();
    const int y = update_.rect().y - kButtonGap;
    AddLineLayer({rect().x + kSeparatorLeft, y}, {rect().right() - kSeparatorRight, y},
                 kSeparatorColor);
    return EFI_SUCCESS;
  }

  EFI_STATUS HandleAction(ActionRecord& action) override {
    if (action.is_key() && action.Code() == UiAction::kSelect && focus_ != kNoButton) {
      ButtonAt(focus_).HandleAction(action);
      if (done_) return EFI_SUCCESS;
    }
    for (Button* button : Buttons()) {
      if (action.is_key()) continue;
      if (!Failed(button->HandleAction(action))) return EFI_SUCCESS;
    }
    if (!items().empty() && !Failed(SelectionList::HandleAction(action))) {
      if (action.is_key()) SetButtonFocus(kNoButton);
      return EFI_SUCCESS;
    }
    if (action.is_key()) return HandleButtonKey(action.Code());
    if (action.is_tick() && --ticks_ <= 0) {
      ticks_ = kTicksPerRedraw;
      return EFI_SUCCESS;
    }
    return clock_.HandleAction(action);
  }

 private:
  std::vector<Button*> Buttons() {
    if (at_post_) return {&update_, &setup_, &rescan_};
    return {&update_, &rescan_};
  }

  Button& ButtonAt(int focus) {
    if (focus == kSetupButton) return setup_;
    return focus == kRescanButton ? rescan_ : update_;
  }

  void Choose() {
    if (items().empty()) return;
    result_ = {ImageListAnswer::kChosen, items()[model().selected()].id};
    done_ = true;
  }

  EFI_STATUS HandleButtonKey(UiAction code) {
    std::optional<ButtonKey> key;
    if (code == UiAction::kLeft) key = ButtonKey::kLeft;
    if (code == UiAction::kRight) key = ButtonKey::kRight;
    if (code == UiAction::kNextField) key = ButtonKey::kTab;
    if (code == UiAction::kUp || code == UiAction::kDown) key = ButtonKey::kUpOrDown;
    if (code == UiAction::kEscape) {
      done_ = true;
      return EFI_SUCCESS;
    }
    if (!key) return EFI_UNSUPPORTED;
    SetButtonFocus(MoveButtonFocus(focus_, *key, at_post_));
    return EFI_SUCCESS;
  }

  void SetButtonFocus(int focus) {
    focus_ = focus;
    update_.SetHighlighted(focus == kUpdateButton);
    setup_.SetHighlighted(focus == kSetupButton);
    rescan_.SetHighlighted(focus == kRescanButton);
  }

  void LayOut() {
    const LayoutMetrics& layout = Layout();
    const FontSize font = Screen().font;
    const int most = MaximumSize().width - 2 * layout.list_pad_left;
    const int scroll_bar = model().scrolls() ? ListGeometry::kScrollBarRoom : 0;
    int list_width =
        std::min(std::max(WidestItem(), kMinLabelWidth) + kRowMargins + scroll_bar, most);

    const std::u16string update = GetOwnString(strings::kUpdateButton);
    const std::u16string rescan = GetOwnString(strings::kRescanDevice);
    const std::u16string setup = GetOwnString(strings::kEnterSetup);
    const std::u16string& lower_first = at_post_ ? setup : update;
    int button_width =
        std::max(GetTextWidth(lower_first, font), GetTextWidth(rescan, font)) + kButtonPadding;
    if (2 * button_width + kButtonGap > list_width + kButtonOverhang) {
      button_width = (list_width + kButtonOverhang - kButtonGap) / 2;
    }
    button_width = std::min(button_width, (most - kButtonGap) / 2);
    const int button_row = 2 * button_width + kButtonGap;
    const int width = std::max(list_width, button_row);
    const int button_height = layout.boot_menu_button_height;
    const int button_rows = at_post_ ? 2 : 1;

    const int rows = std::max(model().visible_rows(), 1);
    const int head = layout.list_pad_top + kListTop;
    const int foot = layout.list_pad_bottom + button_rows * (button_height + kButtonGap) +
                     kExtraHeight - kListTop;
    const Rect popup =
        CentredOnScreen({width + 2 * layout.list_pad_left, head + rows * layout.row_height + foot});
    SetGeometry({popup,
                 {popup.x + layout.list_pad_left + (width - list_width) / 2, popup.y + head,
                  list_width - scroll_bar, layout.row_height}});

    const Size button{button_width, button_height};
    const Rect lower = Rect::At(
        {popup.x + (popup.width - button_row) / 2, popup.bottom() - button.height - 2 * kButtonGap},
        button);
    const Rect second = lower.Moved({button.width + kButtonGap, 0});
    if (at_post_) {
      const Rect upper = Rect::At({lower.x, lower.y - button.height - kButtonGap},
                                  Size{button_row, button.height});
      PlacePopupButton(update_, upper, update);
      PlacePopupButton(setup_, lower, setup);
    } else {
      PlacePopupButton(update_, lower, update);
    }
    PlacePopupButton(rescan_, second, rescan);
  }

  bool at_post_;
  Button update_;
  Button rescan_;
  Button setup_;
  DateTimeItem clock_{DateTimeItem::Use::kClockOnly};
  int focus_ = kNoButton;
  int ticks_ = kTicksPerRedraw;
  ImageListResult result_;
  bool done_ = false;
};

}  // namespace

int MoveButtonFocus(int focus, ButtonKey key, bool has_enter_setup) {
  if (key == ButtonKey::kUpOrDown) return kNoButton;
  if (key == ButtonKey::kTab) {
    int next = (focus + 1) % 4;
    if (!has_enter_setup && next == kSetupButton) next = kRescanButton;
    return next;
  }
  if (focus == kNoButton) return kNoButton;
  if (has_enter_setup) {
    constexpr int kLeftOf[] = {0, kRescanButton, kUpdateButton, kSetupButton};
    constexpr int kRightOf[] = {0, kSetupButton, kRescanButton, kUpdateButton};
    return key == ButtonKey::kLeft ? kLeftOf[focus] : kRightOf[focus];
  }
  if (key == ButtonKey::kLeft) return kUpdateButton;
  return kRescanButton;
}

ImageListResult RunImageListDialog(const std::vector<std::u16string>& labels, bool at_post) {
  ImageListDialog dialog(labels, at_post);
  RunModalLoop(dialog, [&] { return dialog.done(); });
  return dialog.result();
}

}  // namespace parlen
