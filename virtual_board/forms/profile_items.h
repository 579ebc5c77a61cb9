// The Tools items that keep and bring back the user's profiles, and the variables that a profile
// holds besides those of the driver.
#pragma once

#include "uefi/vendor/profiles.h"
#include "virtual_board/ifr_builder.h"

namespace parlen::virtual_board {

// The stores of the chipset's, the USB and the serial port's settings.
ifr::Ifr ProfileVarStores();
// Writes those variables when they are missing.
void SeedProfileVariables();

// The items from the first question id on; they take kProfileItemCount ids.
inline constexpr EFI_QUESTION_ID kProfileItemCount = 10;
ifr::Ifr ProfileItems(EFI_QUESTION_ID first, EFI_FORM_ID form);
// The form callback of an item; false when the id is not one of them.
bool RunProfileItem(EFI_QUESTION_ID first, EFI_QUESTION_ID id);

}  // namespace parlen::virtual_board
