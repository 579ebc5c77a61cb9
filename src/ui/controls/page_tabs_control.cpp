#include "ui/controls/page_tabs_control.h"

#include <algorithm>

#include "browser/page_visibility.h"
#include "browser/setup_tables.h"
#include "ui/application.h"

namespace parlen {
namespace {

bool IsTabOf(const TabOrderRow& row, const PageInfo& page) {
  return page.form_id == row.form_id && page.IsTopLevel() &&
         (!row.handle || row.handle == page.handle) && GetPageId(page).form_set == row.form_set;
}

// Without a tab order every top-level page has a tab, in the order of the pages.
void CollectPagesWithTabs(PageTabs& tabs) {
  const std::span<const TabOrderRow> order = TabOrderTable();
  for (size_t row = 0; row < order.size(); ++row) {
    for (const PageRecord& page : Tables().pages) {
      if (IsTabOf(order[row], page)) {
        tabs.pages.push_back(page.number);
        tabs.rows.push_back(row);
      }
    }
  }
  if (!order.empty()) return;
  for (const PageRecord& page : Tables().pages) {
    if (!page.IsTopLevel()) continue;
    tabs.rows.push_back(tabs.pages.size());
    tabs.pages.push_back(page.number);
  }
}

// Forms may name each other as parents, so the walk ends at the first page that it meets again.
std::vector<uint16_t> PathTo(uint16_t page) {
  std::vector<uint16_t> path;
  do {
    path.insert(path.begin(), page);
    const PageRecord* record = GetPageRecord(page);
    page = record ? record->parent : kMainPage;
  } while (page != kMainPage && std::find(path.begin(), path.end(), page) == path.end());
  return path;
}

}  // namespace

PageTabs PageTabsControl::CollectTabs() const {
  PageTabs tabs{.pages = {}, .rows = {}, .current = 0, .path = PathTo(page_)};
  CollectPagesWithTabs(tabs);
  const auto top = std::find(tabs.pages.begin(), tabs.pages.end(), tabs.path.front());
  if (top != tabs.pages.end()) tabs.current = top - tabs.pages.begin();
  return tabs;
}

EFI_STATUS PageTabsControl::Draw() {
  DrawPageTabs(CollectTabs());
  return EFI_SUCCESS;
}

EFI_STATUS PageTabsControl::HandleAction(ActionRecord& action) {
  if (action.is_tick() || IsModalPage(page_)) return EFI_UNSUPPORTED;
  const PageTabs tabs = CollectTabs();
  if (action.is_pointer()) return TabBarPointerEvent(tabs, action);

  const UiAction code = action.Code();
  const size_t count = tabs.pages.size();
  if (count == 0 || (code != UiAction::kLeft && code != UiAction::kRight)) return EFI_UNSUPPORTED;
  const size_t step = code == UiAction::kRight ? 1 : count - 1;
  SetupApplication()->JumpToPage(tabs.pages[(tabs.current + step) % count]);
  return EFI_SUCCESS;
}

}  // namespace parlen
