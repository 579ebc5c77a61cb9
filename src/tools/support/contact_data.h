// The user's contact details, kept in RequestMailItemData from one support request to the next. The
// variable is readable by the operating system: it holds only what the user typed for the mail.
#pragma once

#include <string>

#include "uefi/types.h"
#include "uefi/vendor/mail.h"

namespace parlen {

struct ContactDetails {
  std::u16string name;
  std::u16string phone;
  std::u16string country;
  std::u16string email;
  std::u16string serial;
};

// A slot may lack its terminator; each text is cut to its slot and to what its field holds.
ContactDetails UnpackContactData(const RequestMailItemData& data, size_t field_capacity);
// A longer text is cut so that its slot keeps a terminator.
RequestMailItemData PackContactData(const ContactDetails& details);

// The form browser's copy, or else the stored one; empty details when there is neither.
ContactDetails LoadMailContactData(size_t field_capacity);
// Into the browser's copy and into NVRAM; the status of the write.
EFI_STATUS SaveMailContactData(const ContactDetails& details);

}  // namespace parlen
