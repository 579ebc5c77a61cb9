// A PASSWORD question. The row shows only its prompt; selecting it asks for the current password,
// the new one and its confirmation.
#pragma once

#include <string_view>

#include "ui/controls/row_control.h"

namespace parlen {

class PasswordControl final : public RowControl {
 public:
  EFI_STATUS Draw() override;
  EFI_STATUS HandleAction(ActionRecord& action) override;

 private:
  void RunPasswordChange();
  // False when the user cancelled, or was told that the password is wrong.
  bool CheckCurrentPassword() const;
  bool PasswordMatches(std::u16string_view typed) const;
  void StorePassword(std::u16string_view password);
};

}  // namespace parlen
