// A support mail as it goes over SMTP: a MIME message with the text and the attached files in
// base64, every line ended by CR LF.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "uefi/types.h"
#include "uefi/vendor/mail.h"

namespace parlen::virtual_board {

std::string Base64(std::span<const uint8_t> bytes);

// A mailbox that can stand in an SMTP command and a header as it is: printable ASCII without
// blanks, angle brackets or quotes, with an '@' between a local part and a domain.
bool IsPlainAddress(std::string_view address);
// UTF-8 without control characters, so no line break: it goes into a header, as it is when it is
// printable ASCII, else in encoded words.
bool IsHeaderText(std::string_view text);

// "Tue, 29 Dec 2026 18:50:46 +0100", in the clock's zone when the firmware knows it, else as
// -0000. The time must be one that exists.
std::string MailDate(const EFI_TIME& time);

// "<20261229185046.7.1F3A92C40D@domain>": the clock, a count that never repeats in one boot and
// the processor's cycles since power-on, which two machines or boots hardly ever share to the
// cycle. Nothing in it says who sent the mail.
std::string MailMessageId(const EFI_TIME& time, uint64_t count, uint64_t cycles,
                          std::string_view domain);

// The subject and the body are UTF-8 (IsHeaderText, Utf8ToUnicode).
struct MailEnvelope {
  std::string_view sender;
  std::string_view recipient;
  std::string_view subject;
  std::string_view body;
  std::span<const MailAttachment> attachments;
  // Headers left out when empty.
  std::string_view date;
  std::string_view message_id;
};

// The whole message in ASCII, its text part UTF-8 with every line break as CR LF, the canonical
// form of MIME. Transparent for SMTP's DATA: no line of it starts with a dot.
std::string ComposeMailMessage(const MailEnvelope& mail);

}  // namespace parlen::virtual_board
