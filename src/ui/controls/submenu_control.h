// A link to another page, or a special item that boots or leaves setup: an icon and the prompt.
#pragma once

#include "graphics/surface.h"
#include "ui/controls/row_control.h"

namespace parlen {

class SubmenuControl final : public RowControl {
 public:
  bool acts_on_first_click() const override { return true; }
  void SetDimensions(Size size) override;
  EFI_STATUS Draw() override;
  EFI_STATUS HandleAction(ActionRecord& action) override;

 private:
  const Image& Icon() const;
  void FollowLink();
};

}  // namespace parlen
