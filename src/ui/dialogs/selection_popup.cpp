#include "ui/dialogs/selection_popup.h"

#include <algorithm>

#include "graphics/screen.h"
#include "graphics/text/font.h"
#include "graphics/text/text_block.h"
#include "platform/hii_strings.h"
#include "resources/string_ids.h"
#include "ui/graphical_ui.h"
#include "ui/modal_loop.h"

namespace parlen {
namespace {

class SelectionPopup final : public SelectionList {
 public:
  SelectionPopup(std::u16string title, std::vector<ListItem> items) {
    if (items.empty()) {
      SetTitle(GetOwnString(strings::kInformation));
      notice_ = GetOwnString(strings::kNoBootDeviceDetected);
      LayoutSelectionList(std::max(kMinUnits, NoticeUnits()), kNoticeRows);
      return;
    }
    SetTitle(std::move(title));
    SetItems(std::move(items));
    const int units = std::max(std::max(TitleWidth(), WidestItem()) / kWidthUnit, kMinUnits);
    LayoutSelectionList(units + kSpareUnits, model().visible_rows());
  }

  EFI_STATUS Draw() override {
    if (const EFI_STATUS status = SelectionList::Draw(); Failed(status)) return status;
    Rect area = geometry().first_row;
    area.height *= kNoticeRows;
    return AddTextLayer(area, notice_, {.font = Screen().font, .flags = text_block::kCentre});
  }

 private:
  static constexpr int kMinUnits = 34;
  static constexpr int kSpareUnits = 4;
  static constexpr int kNoticeRows = 2;

  int NoticeUnits() const {
    return GetTextWidth(notice_, Screen().font) / kWidthUnit + kSpareUnits;
  }

  std::u16string notice_;
};

}  // namespace

Result<size_t> RunSelectionPopup(std::u16string title, std::vector<ListItem> items) {
  const ScopedGraphicalUi ui;
  if (Failed(ui.status())) return Error{ui.status()};
  SelectionPopup popup(std::move(title), std::move(items));
  bool done = false;
  std::optional<size_t> chosen;
  popup.SetCallback([&](std::optional<size_t> id) {
    chosen = id;
    done = true;
  });
  const EFI_STATUS status = RunModalLoop(popup, [&] { return done; });
  if (!chosen) return Error{Failed(status) ? status : EFI_ABORTED};
  return *chosen;
}

Result<size_t> RunSelectionPopup(EFI_HII_HANDLE package, EFI_STRING_ID title,
                                 std::span<const PostSelectionItem> items) {
  std::vector<ListItem> shown;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].Attribute == PostSelectionItem::kHidden) continue;
    shown.push_back({GetHiiString(package, items[i].Text), i});
  }
  auto title_text = FindHiiString(package, title);
  if (!title_text && !shown.empty()) return Error{EFI_OUT_OF_RESOURCES};
  return RunSelectionPopup(std::move(title_text).value_or(u""), std::move(shown));
}

}  // namespace parlen
