// The popup list: a title and up to fifteen rows, one of them highlighted.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/controls/scroll_bar.h"
#include "ui/dialogs/list_model.h"
#include "ui/dialogs/popup_window.h"

namespace parlen {

struct ListItem {
  std::u16string text;
  size_t id = 0;                // What the owner knows it by.
  const Image* icon = nullptr;  // Centred in the row's icon cell; the owner keeps it.
};

// How the rows look: by default those of a popup list.
struct ListRowStyle {
  std::optional<FontSize> font;  // The screen's without it.
  Color text = kWhite;
  Color selected_text = kBlack;
  Color bar = 0xFFC600;  // Behind the selected row while the list has the focus.
  int icon_width = 0;    // A cell before the text of each row,
  int icon_offset = 0;   // this far right of the row's left edge.
};

// A scroll bar, when there is one, takes kScrollBarRoom to the right of the rows, or stands with
// its right edge `scroll_bar_inset` inside the list's.
struct ListGeometry {
  static constexpr int kScrollBarRoom = 24;

  Rect popup;
  Rect first_row;
  std::optional<int> scroll_bar_inset = std::nullopt;
};

// Fill it with Initialize, or with SetTitle, SetItems and SetGeometry.
class SelectionList : public PopupWindow {
 public:
  // The id of the accepted item, or nothing for a cancel. It may drop an Owned list.
  using Callback = std::function<void(std::optional<size_t> id)>;

  SelectionList() { StoreFocusFlag(true); }
  void SetCallback(Callback on_close) { on_close_ = std::move(on_close); }

  // The options of a one-of or check box that have a text, centred on the screen. Their ids are
  // their indexes in GetQuestionOptions. EFI_NOT_FOUND when there is none.
  EFI_STATUS Initialize(const ControlInfo& question) override;
  void SetItems(std::vector<ListItem> items);
  // At most that many rows are in view; 15 unless set before SetItems.
  void SetVisibleRows(int rows) { max_visible_rows_ = rows; }
  void SetRowStyle(const ListRowStyle& style) { row_style_ = style; }
  void SetGeometry(const ListGeometry& geometry);
  // Does nothing when no item has the id.
  void Select(size_t id);
  // Swaps the highlighted text with that of another row, and follows it. The rows keep their ids.
  void MoveSelectedText(int row);

  const std::vector<ListItem>& items() const { return items_; }
  const ListModel& model() const { return model_; }
  ListGeometry geometry() const { return {rect(), first_row_, scroll_bar_inset_}; }

  EFI_STATUS SetFocus(bool focus) override { return StoreFocusFlag(focus); }
  EFI_STATUS Draw() override;
  EFI_STATUS HandleAction(ActionRecord& action) override;

 protected:
  // Widths are reckoned in units of this many pixels.
  static constexpr int kWidthUnit = 8;

  int WidestItem() const;
  // Centres the list on the screen, and makes it no wider than that.
  void LayoutSelectionList(int width_units, int rows, int min_top = 0);

 private:
  Rect RowRect(int row) const;
  void DrawRow(int row) const;
  EFI_STATUS HandleKey(UiAction code);
  EFI_STATUS SelectionListPointer(ActionRecord& action);
  EFI_STATUS Report(bool accepted);

  Callback on_close_;
  ListRowStyle row_style_;
  int max_visible_rows_ = ListModel::kMaxVisibleRows;
  std::vector<ListItem> items_;
  ListModel model_;
  Rect first_row_;
  std::optional<int> scroll_bar_inset_;
  std::unique_ptr<ScrollBar> scroll_bar_;
};

}  // namespace parlen
