// A NUMERIC question: typed in place, or stepped with "+" and "-".
#pragma once

#include "ui/controls/edit_control.h"
#include "ui/controls/number_model.h"

namespace parlen {

class NumericControl final : public EditControl {
 public:
  EFI_STATUS Initialize(const ControlInfo& info) override;

 private:
  void LoadValue() override;
  void StoreValue() override;
  EFI_STATUS HandleKey(const ActionRecord& action) override;
  uint8_t ValueAttribute() const override;

  WideNumber DefaultValue() const;
  // What the field stands for: the text is read only when the user has changed it.
  WideNumber FieldValue() const;
  EFI_STATUS Step(bool up);

  NumberModel model_;
  WideNumber value_ = 0;
};

}  // namespace parlen
