#include "virtual_board/mail_message.h"

#include <algorithm>

namespace parlen::virtual_board {
namespace {

constexpr std::string_view kBoundary = "=_parlen_support_request_=";
constexpr size_t kBase64Line = 76;

bool IsPrintable(char character) { return character >= ' ' && character <= '~'; }

std::string Base64Lines(std::span<const uint8_t> bytes) {
  const std::string text = Base64(bytes);
  std::string lines;
  for (size_t at = 0; at < text.size(); at += kBase64Line) {
    lines += text.substr(at, kBase64Line) + "\r\n";
  }
  return lines;
}

// A name that a header can carry between quotes.
std::string QuotableFileName(const char16_t* name) {
  std::string quoted;
  for (; name && *name; ++name) {
    const char16_t character = *name;
    quoted +=
        character < 0x80 && IsPrintable(char(character)) && character != u'"' && character != u'\\'
            ? char(character)
            : '_';
  }
  return quoted.empty() ? "attachment" : quoted;
}

std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::string Base64(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t at = 0; at < bytes.size(); at += 3) {
    const size_t count = std::min<size_t>(3, bytes.size() - at);
    uint32_t group = uint32_t(bytes[at]) << 16;
    if (count > 1) group |= uint32_t(bytes[at + 1]) << 8;
    if (count > 2) group |= bytes[at + 2];
    for (size_t digit = 0; digit < 4; ++digit) {
      text += digit <= count ? kDigits[(group >> (18 - 6 * digit)) & 63] : '=';
    }
  }
  return text;
}

bool IsPlainAddress(std::string_view address) {
  const size_t at = address.find('@');
  if (at == 0 || at == address.npos || at + 1 == address.size() || address.size() > 254) {
    return false;
  }
  return std::all_of(address.begin(), address.end(), [](char character) {
    return IsPrintable(character) && character != ' ' && character != '<' && character != '>' &&
           character != '"';
  });
}

bool IsPlainHeaderText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), IsPrintable);
}

std::string ComposeMailMessage(const MailEnvelope& mail) {
  const std::string boundary(kBoundary);
  std::string message = "From: <" + std::string(mail.sender) + ">\r\nTo: <" +
                        std::string(mail.recipient) + ">\r\nSubject: " + std::string(mail.subject) +
                        "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"" +
                        boundary + "\"\r\n\r\n";
  message += "--" + boundary +
             "\r\nContent-Type: text/plain; charset=us-ascii\r\n"
             "Content-Transfer-Encoding: base64\r\n\r\n" +
             Base64Lines(AsBytes(mail.body));
  for (const MailAttachment& file : mail.attachments) {
    const std::string name = QuotableFileName(file.name);
    message += "--" + boundary + "\r\nContent-Type: application/octet-stream; name=\"" + name +
               "\"\r\nContent-Disposition: attachment; filename=\"" + name +
               "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
               Base64Lines({file.bytes, file.bytes ? file.size : 0});
  }
  return message + "--" + boundary + "--\r\n";
}

}  // namespace parlen::virtual_board
