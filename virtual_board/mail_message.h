// A support mail as it goes over SMTP: a MIME message with the text and the attached files in
// base64, every line ended by CR LF.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "uefi/vendor/mail.h"

namespace parlen::virtual_board {

std::string Base64(std::span<const uint8_t> bytes);

// A mailbox that can stand in an SMTP command and a header as it is: printable ASCII without
// blanks, angle brackets or quotes, with an '@' between a local part and a domain.
bool IsPlainAddress(std::string_view address);
// Printable ASCII, no line break: it goes into a header.
bool IsPlainHeaderText(std::string_view text);

struct MailEnvelope {
  std::string_view sender;
  std::string_view recipient;
  std::string_view subject;
  std::string_view body;
  std::span<const MailAttachment> attachments;
};

// Transparent for SMTP's DATA: no line of it starts with a dot.
std::string ComposeMailMessage(const MailEnvelope& mail);

}  // namespace parlen::virtual_board
