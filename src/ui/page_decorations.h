// What surrounds the frames of every page: the tabs, the back button with the path bar, and the QR
// hint in the help panel.
#pragma once

#include <vector>

#include "ui/action.h"

namespace parlen {

struct PageTabs {
  bool on_sub_page() const { return path.size() > 1; }

  std::vector<uint16_t> pages;  // One for each tab.
  // For each tab, its row of the tab order, which chooses the icon. Only eight rows have one.
  std::vector<size_t> rows;
  size_t current = 0;
  std::vector<uint16_t> path;  // From a top-level page down to the one on screen.
};

// Of more than eight tabs, eight around the current one are shown.
void DrawPageTabs(const PageTabs& tabs);
// A click on a tab switches the page. One on the back button turns the action into an escape, and
// leaves it to the page.
EFI_STATUS TabBarPointerEvent(const PageTabs& tabs, ActionRecord& action);

void ShowQrCodeHint();

}  // namespace parlen
