#include "browser/page_visibility.h"

#include <algorithm>

#include "boot/flow_state.h"
#include "browser/setup_tables.h"
#include "platform/module_state.h"
#include "resources/setup_layout.h"

namespace parlen {
namespace {

constexpr PageKey MainForm(uint16_t form_id) { return {setup_layout::kFormSetGuid, form_id}; }

constexpr PageKey kDetachedPageRows[] = {
    MainForm(0x2833), MainForm(0x2712), MainForm(0x2717), MainForm(0x2719),
    MainForm(0x2834), MainForm(0x271D), MainForm(0x2721), MainForm(0x284A),
    MainForm(0x284D), MainForm(0x284B), MainForm(0x2851),
};
constexpr PageKey kRootPageRows[] = {MainForm(0x2710)};

constexpr PageKey kNormalTabs[] = {
    MainForm(0x2833), MainForm(0x2834), MainForm(0x271D), MainForm(0x2721),
    MainForm(0x284A), MainForm(0x284D), MainForm(0x284B), MainForm(0x2851),
};

struct FlowTabs {
  BootFlow flow;
  std::span<const PageKey> tabs;
};
// The first group also serves every flow that has none of its own.
constexpr FlowTabs kTabsByFlow[] = {{BootFlow::kNormal, kNormalTabs}};

struct ChosenTabs {
  std::span<const PageKey> tabs;
};

bool IsListed(std::span<const PageKey> rows, const PageInfo& page) {
  return std::any_of(rows.begin(), rows.end(), [&](const PageKey& row) {
    return row.form_id == page.form_id && row.form_set == GetPageId(page).form_set;
  });
}

std::span<const PageKey> TabsFor(BootFlow flow) {
  for (const FlowTabs& group : kTabsByFlow) {
    if (group.flow == flow) return group.tabs;
  }
  return kTabsByFlow[0].tabs;
}

}  // namespace

void ApplyPageVisibilityRows() {
  for (PageRecord& page : Tables().pages) {
    if (IsListed(kDetachedPageRows, page)) page.parent = kMainPage;
    if (IsListed(kRootPageRows, page)) {
      page.dynamic = false;
      page.hidden = true;
    }
  }
  if (BootFlowPageList().empty()) State<ChosenTabs>().tabs = TabsFor(ReadBootFlowVariable());
}

std::span<const PageKey> BootFlowPageList() { return State<ChosenTabs>().tabs; }

}  // namespace parlen
