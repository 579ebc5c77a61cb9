// The tabs of one page: which pages have one, and which of those this page belongs to.
#pragma once

#include "ui/controls/control_base.h"
#include "ui/page_decorations.h"

namespace parlen {

class PageTabsControl final : public ControlBase {
 public:
  explicit PageTabsControl(uint16_t page) : page_(page) {}

  EFI_STATUS SetFocus(bool focus) override { return StoreFocusFlag(focus); }
  EFI_STATUS Draw() override;
  EFI_STATUS HandleAction(ActionRecord& action) override;

 private:
  // From the tables as they are now, so that no change of theirs needs to be announced.
  PageTabs CollectTabs() const;

  uint16_t page_;
};

}  // namespace parlen
