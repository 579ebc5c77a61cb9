#include "virtual_board/mail_message.h"

#include <algorithm>

#include "platform/calendar.h"
#include "platform/print.h"
#include "platform/text.h"

namespace parlen::virtual_board {
namespace {

constexpr std::string_view kBoundary = "=_parlen_support_request_=";
constexpr size_t kBase64Line = 76;
constexpr int kLargestTimeZone = 24 * 60;
constexpr int kDaylightMinutes = 60;
constexpr uint8_t kInDaylight = 0x02;  // EFI_TIME_IN_DAYLIGHT of the UEFI standard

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

// Printable ASCII goes as it is. Other text goes as encoded words of UTF-8 in base64 (RFC 2047),
// each whole characters and short enough that a folded line stays within 78; so does a text that
// looks like an encoded word, which a reader would otherwise decode.
std::string HeaderValue(std::string_view text) {
  constexpr size_t kWordBytes = 39;  // 52 digits of base64, a word of 64 characters
  if (std::all_of(text.begin(), text.end(), IsPrintable) && text.find("=?") == text.npos) {
    return std::string(text);
  }
  std::string words;
  for (size_t at = 0; at < text.size();) {
    size_t end = std::min(text.size(), at + kWordBytes);
    while (end < text.size() && IsUtf8Continuation(text[end])) --end;
    if (!words.empty()) words += "\r\n ";
    words += "=?UTF-8?B?" + Base64(AsBytes(text.substr(at, end - at))) + "?=";
    at = end;
  }
  return words;
}

// CR LF, a lone CR and a lone LF each become one CR LF.
std::string CanonicalLineBreaks(std::string_view text) {
  std::string canonical;
  canonical.reserve(text.size() + text.size() / 16);
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\r' || text[at] == '\n') {
      if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
      canonical += "\r\n";
    } else {
      canonical += text[at];
    }
  }
  return canonical;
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

std::string MailDate(const EFI_TIME& time) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The UEFI standard counts the zone as UTC less local time, in minutes, and mail the other way
  // round; summer time puts the clock an hour further east. A clock that knows no zone is "-0000",
  // a local time not known to be UTC.
  const bool known = time.TimeZone != EFI_UNSPECIFIED_TIMEZONE &&
                     time.TimeZone >= -kLargestTimeZone && time.TimeZone <= kLargestTimeZone;
  const int zone =
      known ? -time.TimeZone + (time.Daylight & kInDaylight ? kDaylightMinutes : 0) : 0;
  const int minutes = zone < 0 ? -zone : zone;
  return AsciiSPrint(
      "%a, %d %a %04d %02d:%02d:%02d %c%02d%02d", kDays[Weekday(time.Year, time.Month, time.Day)],
      time.Day, kMonths[time.Month - 1], time.Year, time.Hour, time.Minute, time.Second,
      zone < 0 || !known ? '-' : '+', minutes / kMinutesInHour, minutes % kMinutesInHour);
}

std::string MailMessageId(const EFI_TIME& time, uint64_t count, uint64_t cycles,
                          std::string_view domain) {
  return AsciiSPrint("<%04d%02d%02d%02d%02d%02d.%lX.%lX@%a>", time.Year, time.Month, time.Day,
                     time.Hour, time.Minute, time.Second, count, cycles, domain);
}

bool IsHeaderText(std::string_view text) {
  return Utf8ToUnicode(text) && std::none_of(text.begin(), text.end(), [](char character) {
           return static_cast<uint8_t>(character) < ' ' || character == '\x7F';
         });
}

std::string ComposeMailMessage(const MailEnvelope& mail) {
  const std::string boundary(kBoundary);
  std::string message;
  if (!mail.date.empty()) message += "Date: " + std::string(mail.date) + "\r\n";
  if (!mail.message_id.empty()) message += "Message-ID: " + std::string(mail.message_id) + "\r\n";
  message += "From: <" + std::string(mail.sender) + ">\r\nTo: <" + std::string(mail.recipient) +
             ">\r\nSubject: " + HeaderValue(mail.subject) +
             "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"" + boundary +
             "\"\r\n\r\n";
  message += "--" + boundary +
             "\r\nContent-Type: text/plain; charset=utf-8\r\n"
             "Content-Transfer-Encoding: base64\r\n\r\n" +
             Base64Lines(AsBytes(CanonicalLineBreaks(mail.body)));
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
