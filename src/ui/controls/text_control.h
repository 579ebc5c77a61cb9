// A TEXT statement: a prompt, and a second text to its right. Both are looked up at every draw.
#pragma once

#include "ui/controls/row_control.h"

namespace parlen {

class TextControl final : public RowControl {
 public:
  EFI_STATUS SetFocus(bool) override { return EFI_UNSUPPORTED; }
  EFI_STATUS Draw() override;
  EFI_STATUS HandleAction(ActionRecord& action) override;
};

}  // namespace parlen
