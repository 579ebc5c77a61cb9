#include "ui/dialogs/selection_list.h"

#include <algorithm>

#include "browser/question.h"
#include "graphics/screen.h"
#include "graphics/text/font.h"
#include "graphics/text/formatted_text.h"
#include "platform/firmware_font.h"
#include "platform/hii_strings.h"
#include "ui/simple_layers.h"

namespace parlen {
namespace {

constexpr int kRowTextInset = 4;
constexpr int kScrollBarReach = 28;  // From the right end of the rows to that of the bar.
constexpr int kMinQuestionUnits = 45;
constexpr int kTitleSpareUnits = 7;
constexpr int kSpareUnits = 5;

}  // namespace

EFI_STATUS SelectionList::Initialize(const ControlInfo& question) {
  if (const EFI_STATUS status = PopupWindow::Initialize(question); Failed(status)) return status;
  const auto [package, options] = GetQuestionOptions(question);
  std::vector<ListItem> items;
  for (size_t i = 0; i < options.size(); ++i) {
    std::u16string text = GetHiiString(package, options[i].text);
    if (!text.empty()) items.push_back({std::move(text), i});
  }
  if (items.empty()) return EFI_NOT_FOUND;
  SetItems(std::move(items));

  const std::u16string title =
      GetFirstTextSegment(GetHiiString(question.handle, GetPromptStringId(question.opcode)));
  SetTitle(title);
  const int units =
      std::max({WidestItem() / kWidthUnit, TitleWidth() / kWidthUnit,
                static_cast<int>(GetStringCells(title)) + kTitleSpareUnits, kMinQuestionUnits});
  LayoutSelectionList(units + kSpareUnits, model_.visible_rows(),
                      Layout().frame_rect(FrameType::kMain).y + Layout().frame_content_top);
  return EFI_SUCCESS;
}

void SelectionList::SetItems(std::vector<ListItem> items) {
  items_ = std::move(items);
  model_ = ListModel(static_cast<int>(items_.size()), max_visible_rows_);
}

int SelectionList::WidestItem() const {
  int widest = 0;
  for (const ListItem& item : items_) {
    widest = std::max(widest, GetTextWidth(StripColorEscapes(item.text), Screen().font));
  }
  return widest;
}

void SelectionList::LayoutSelectionList(int width_units, int rows, int min_top) {
  const LayoutMetrics& layout = Layout();
  const int line_height = Screen().line_height();
  const int row_height = layout.item_top_margin + line_height;
  const int sides =
      2 * layout.list_pad_left + (model_.scrolls() ? ListGeometry::kScrollBarRoom : 0);
  const int row_width = std::min(width_units * kWidthUnit, MaximumSize().width - sides);
  const int head = layout.list_pad_top + line_height;

  const Rect popup = CentredOnScreen(
      {row_width + sides, head + rows * row_height + layout.list_pad_bottom}, min_top);
  SetGeometry({popup, {popup.x + layout.list_pad_left, popup.y + head, row_width, row_height}});
}

void SelectionList::SetGeometry(const ListGeometry& geometry) {
  SetRect(geometry.popup);
  first_row_ = geometry.first_row;
  scroll_bar_inset_ = geometry.scroll_bar_inset;
}

void SelectionList::Select(size_t id) {
  const auto item =
      std::find_if(items_.begin(), items_.end(), [id](const auto& each) { return each.id == id; });
  if (item != items_.end()) model_.Select(static_cast<int>(item - items_.begin()));
}

void SelectionList::MoveSelectedText(int row) {
  std::swap(items_[model_.selected()].text, items_[row].text);
  model_.Select(row);
}

Rect SelectionList::RowRect(int row) const {
  return first_row_.Moved({0, (row - model_.first_visible()) * first_row_.height});
}

EFI_STATUS SelectionList::Draw() {
  if (const EFI_STATUS status = PopupWindow::Draw(); Failed(status)) return status;
  if (model_.scrolls()) {
    if (!scroll_bar_) {
      scroll_bar_ = std::make_unique<ScrollBar>(
          [this](const auto& notification) { model_.Scroll(notification); });
    }
    const int width = Layout().scroll_bar_width;
    const int row_height = first_row_.height;
    const int right = scroll_bar_inset_ ? rect().right() - *scroll_bar_inset_
                                        : first_row_.right() + kScrollBarReach;
    scroll_bar_->SetRect({right - width, first_row_.y, width, model_.visible_rows() * row_height});
    scroll_bar_->SetView(model_.first_visible() * row_height,
                         (model_.last_visible() + 1) * row_height, model_.count() * row_height);
    scroll_bar_->Draw();
  }
  for (int row = model_.first_visible(); row <= model_.last_visible(); ++row) DrawRow(row);
  return EFI_SUCCESS;
}

void SelectionList::DrawRow(int row) const {
  const Rect area = RowRect(row);
  const bool highlighted = focused() && row == model_.selected();
  const ListRowStyle& style = row_style_;
  if (highlighted) AddStyledBoxLayer(area, {.flags = box_style::kSolid, .border = style.bar});
  const int text_x = area.x + style.icon_width + kRowTextInset;
  if (const Image* icon = items_[row].icon; icon && !icon->empty()) {
    const Rect cell{area.x + style.icon_offset, area.y, style.icon_width, area.height};
    AddOneShotLayer(std::make_unique<Layer>(cell.Centred(icon->size()).origin(), icon->Clone()));
  }
  DrawFormattedText({text_x, area.y, area.right() - kRowTextInset - text_x, area.height},
                    items_[row].text,
                    {.font = style.font.value_or(Screen().font),
                     .color = highlighted ? style.selected_text : style.text,
                     .flags = text_block::kEllipsis});
}

EFI_STATUS SelectionList::HandleAction(ActionRecord& action) {
  const EFI_STATUS status = PopupWindow::HandleAction(action);
  const UiAction code = action.Code();
  if (status == EFI_ABORTED || code == UiAction::kEscape) return Report(false);
  if (!Failed(status) || items_.empty()) return status;
  if (action.is_pointer()) return SelectionListPointer(action);
  return action.is_key() ? HandleKey(code) : EFI_UNSUPPORTED;
}

EFI_STATUS SelectionList::HandleKey(UiAction code) {
  if (scroll_bar_) scroll_bar_->EndDrag();
  const auto move = [this](int by) {
    model_.Select(model_.selected() + by);
    return EFI_SUCCESS;
  };
  switch (code) {
    case UiAction::kUp:
      return move(-1);
    case UiAction::kDown:
      return move(1);
    case UiAction::kPageUp:
      return move(1 - model_.visible_rows());
    case UiAction::kPageDown:
      return move(model_.visible_rows() - 1);
    case UiAction::kSelect:
      return Report(true);
    case UiAction::kHome:
    case UiAction::kEnd:
      return EFI_SUCCESS;
    default:
      return EFI_UNSUPPORTED;
  }
}

EFI_STATUS SelectionList::SelectionListPointer(ActionRecord& action) {
  const EFI_STATUS status = scroll_bar_ ? scroll_bar_->HandleAction(action) : EFI_UNSUPPORTED;
  const UiAction code = action.Code();
  const Rect rows{first_row_.x, first_row_.y, first_row_.width,
                  model_.visible_rows() * first_row_.height};
  const bool on_row = action.IsPointerIn(rows) &&
                      (code == UiAction::kPointerPress || code == UiAction::kPointerMoved);
  if (!on_row && action.pointer.wheel == 0) return status;

  SetFocus(true);
  if (on_row) {
    model_.Select(model_.first_visible() + (action.pointer.y - rows.y) / first_row_.height);
    if (code == UiAction::kPointerPress) return Report(true);
  }
  if (action.pointer.wheel != 0) {
    model_.Select(model_.selected() +
                  std::clamp(action.pointer.wheel, -model_.count(), model_.count()));
    SetPointerPosition(RowRect(model_.selected()).Centred({}).origin());
  }
  return EFI_SUCCESS;
}

// The callback may destroy the list, so it runs from a copy and nothing follows it.
EFI_STATUS SelectionList::Report(bool accepted) {
  if (const Callback on_close = on_close_) {
    on_close(accepted ? std::optional(items_[model_.selected()].id) : std::nullopt);
  }
  return EFI_SUCCESS;
}

}  // namespace parlen
