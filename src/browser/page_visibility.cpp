#include "browser/page_visibility.h"

#include <algorithm>

#include "boot/flow_state.h"
#include "browser/setup_tables.h"
#include "platform/module_state.h"
#include "resources/setup_layout.h"

namespace parlen {
namespace {

constexpr PageKey MainForm(uint16_t form_id) { return {setup_layout::kFormSetGuid, form_id}; }

// Top-level pages that other boards have; they get no tab.
constexpr PageKey kPagesWithoutTab[] = {MainForm(10002), MainForm(10007), MainForm(10009)};
constexpr PageKey kRootPageRows[] = {MainForm(setup_layout::kRootForm)};

constexpr PageKey kNormalTabs[] = {
    MainForm(setup_layout::kMainForm),     MainForm(setup_layout::kPerformanceForm),
    MainForm(setup_layout::kAdvancedForm), MainForm(setup_layout::kToolsForm),
    MainForm(setup_layout::kMonitorForm),  MainForm(setup_layout::kSecurityForm),
    MainForm(setup_layout::kBootForm),     MainForm(setup_layout::kExitForm),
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
    if (IsListed(kNormalTabs, page) || IsListed(kPagesWithoutTab, page)) {
      page.parent = kMainPage;
    }
    if (IsListed(kRootPageRows, page)) {
      page.dynamic = false;
      page.hidden = true;
    }
  }
  if (BootFlowPageList().empty()) State<ChosenTabs>().tabs = TabsFor(ReadBootFlowVariable());
}

std::span<const PageKey> BootFlowPageList() { return State<ChosenTabs>().tabs; }

}  // namespace parlen
