#include "browser/page_visibility.h"

#include <algorithm>
#include <vector>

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

constexpr TabOrderRow MainTab(uint16_t form_id) {
  return {setup_layout::kFormSetGuid, form_id, nullptr};
}

constexpr TabOrderRow kNormalTabs[] = {
    MainTab(setup_layout::kMainForm),     MainTab(setup_layout::kPerformanceForm),
    MainTab(setup_layout::kAdvancedForm), MainTab(setup_layout::kToolsForm),
    MainTab(setup_layout::kMonitorForm),  MainTab(setup_layout::kSecurityForm),
    MainTab(setup_layout::kBootForm),     MainTab(setup_layout::kExitForm),
};

struct FlowTabs {
  BootFlow flow;
  std::span<const TabOrderRow> tabs;
};
// The first group also serves every flow that has none of its own.
constexpr FlowTabs kTabsByFlow[] = {{BootFlow::kNormal, kNormalTabs}};

struct ChosenTabs {
  std::vector<TabOrderRow> tabs;
};

template <typename Row>
bool IsListed(std::span<const Row> rows, const PageInfo& page) {
  return std::any_of(rows.begin(), rows.end(), [&](const Row& row) {
    return row.form_id == page.form_id && row.form_set == GetPageId(page).form_set;
  });
}

std::span<const TabOrderRow> TabsFor(BootFlow flow) {
  for (const FlowTabs& group : kTabsByFlow) {
    if (group.flow == flow) return group.tabs;
  }
  return kTabsByFlow[0].tabs;
}

}  // namespace

void ApplyPageVisibilityRows() {
  for (PageRecord& page : Tables().pages) {
    if (IsListed<TabOrderRow>(kNormalTabs, page) || IsListed<PageKey>(kPagesWithoutTab, page)) {
      page.parent = kMainPage;
    }
    if (IsListed<PageKey>(kRootPageRows, page)) {
      page.dynamic = false;
      page.hidden = true;
    }
  }
  if (TabOrderTable().empty()) SetTabOrderTable(TabsFor(ReadBootFlowVariable()));
}

std::span<const TabOrderRow> TabOrderTable() { return State<ChosenTabs>().tabs; }

void SetTabOrderTable(std::span<const TabOrderRow> rows) {
  State<ChosenTabs>().tabs.assign(rows.begin(), rows.end());
}

}  // namespace parlen
