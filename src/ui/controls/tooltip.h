// The amber balloon at the foot of the help panel. It fades by itself, unless the pointer rests on
// it.
#pragma once

#include <string>

#include "ui/controls/control_base.h"

namespace parlen {

// Its owner draws it last, over a freshly drawn help panel, and offers it every action.
class Tooltip final : public ControlBase {
 public:
  void Show(std::u16string text);

  EFI_STATUS SetFocus(bool) override { return EFI_UNSUPPORTED; }
  // EFI_UNSUPPORTED while it has no text.
  EFI_STATUS Draw() override;
  EFI_STATUS HandleAction(ActionRecord& action) override;

 private:
  bool FadeOneTick();

  std::u16string text_;
  int fade_delay_ = 0;
  int fade_steps_ = 0;
  bool fade_phase_ = false;
  bool held_ = false;
};

// The one tooltip of the running UI.
Tooltip& SharedTooltip();
inline void ShowTooltip(std::u16string text) { SharedTooltip().Show(std::move(text)); }

}  // namespace parlen
