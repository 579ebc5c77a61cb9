// The texts of a support request's mail, as the mail service takes them: UTF-8, so that the mail
// reads in the language that setup shows.
#pragma once

#include <string>

#include "tools/support/contact_data.h"
#include "uefi/vendor/firmware_id.h"

namespace parlen {

// A NUL would end the text early, so it becomes U+FFFD as a lone surrogate does.
std::string ToMailText(std::u16string_view text);

struct SupportRequest {
  ContactDetails contact;
  std::u16string os;
  std::u16string subject;
  std::u16string issue;  // In English.
  std::u16string description;
};

// "$model$ subject", cut before the first character that would not fit in the mail service's
// buffer with its NUL.
std::string MailSubject(const FirmwareIdRecord& firmware, std::u16string_view subject);

struct SystemReports {
  std::u16string configuration;
  std::u16string monitor;
  std::u16string setup_items;
};

std::string MailBody(const SupportRequest& request, const FirmwareIdRecord& firmware,
                     const SystemReports& reports);

}  // namespace parlen
