// The texts of a support request's mail, as the mail service takes them: ASCII.
#pragma once

#include <string>

#include "tools/support/contact_data.h"
#include "uefi/vendor/firmware_id.h"

namespace parlen {

// What ASCII lacks becomes '?', so that no character of another script ends or bends the mail;
// typographic quotes become plain ones.
std::string ToMailAscii(std::u16string_view text);

struct SupportRequest {
  ContactDetails contact;
  std::u16string os;
  std::u16string subject;
  std::u16string issue;  // In English.
  std::u16string description;
};

// "$model$ subject".
std::string MailSubject(const FirmwareIdRecord& firmware, std::u16string_view subject);

struct SystemReports {
  std::u16string configuration;
  std::u16string monitor;
  std::u16string setup_items;
};

std::string MailBody(const SupportRequest& request, const FirmwareIdRecord& firmware,
                     const SystemReports& reports);

}  // namespace parlen
