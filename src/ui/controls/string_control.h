// A STRING question, edited in place.
#pragma once

#include "ui/controls/edit_control.h"

namespace parlen {

class StringControl final : public EditControl {
 public:
  EFI_STATUS Initialize(const ControlInfo& info) override;

 private:
  void LoadValue() override;
  void StoreValue() override;
  EFI_STATUS HandleKey(const ActionRecord& action) override;
};

}  // namespace parlen
