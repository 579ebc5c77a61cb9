#include "platform/escapes.h"

#include "platform/text.h"

namespace parlen {
namespace {

constexpr size_t kIntroLength = 2;  // the ESC and its bracket
constexpr size_t kMaxColourLength = 11;
constexpr uint8_t kNotGiven = 255;
constexpr size_t kNowhere = std::u16string_view::npos;

size_t ClosedLength(std::u16string_view text, char16_t opening, char16_t closing) {
  if (text.size() <= kIntroLength || text[0] != kEscape || text[1] != opening) return 0;
  // A text from another driver may end before its sequence does.
  const char16_t stops[] = {closing, u'\0'};
  const size_t end = text.find_first_of(std::u16string_view(stops, std::size(stops)), kIntroLength);
  return end == kNowhere || text[end] != closing ? 0 : end + 1;
}

std::optional<uint8_t> Given(uint8_t number) {
  return number == kNotGiven ? std::nullopt : std::optional(number);
}

}  // namespace

std::optional<ColourEscape> ParseColourEscape(std::u16string_view text) {
  ColourEscape escape;
  escape.length = ClosedLength(text.substr(0, kMaxColourLength), u'[', u'm');
  if (escape.length == 0) return std::nullopt;

  uint8_t number = kNotGiven;
  int separators = 0;
  for (const char16_t c : text.substr(kIntroLength, escape.length - kIntroLength - 1)) {
    if (c != u';') {
      number = static_cast<uint8_t>(Given(number).value_or(0) * 10 + (c - u'0'));
    } else if (++separators <= 2) {
      (separators == 1 ? escape.first : escape.second) = Given(number);
      number = kNotGiven;
    }
  }
  escape.last = Given(number);
  return escape;
}

std::optional<BraceEscape> ParseBraceEscape(std::u16string_view text) {
  BraceEscape escape;
  escape.length = ClosedLength(text, u'{', u'#');
  constexpr size_t kFirstValue = kIntroLength + 1;
  if (escape.length <= kFirstValue) return std::nullopt;
  escape.kind = static_cast<char>(text[kIntroLength]);

  std::u16string_view values = text.substr(kFirstValue, escape.length - kFirstValue);
  while (!values.empty()) {
    escape.values.push_back(static_cast<uint32_t>(StrToNumber(values, NumberBase::kDecimal)));
    values.remove_prefix(values.find_first_of(u";#") + 1);
  }
  return escape;
}

size_t EscapeSequenceLength(std::u16string_view text) {
  const size_t colour = ClosedLength(text, u'[', u'm');
  return colour != 0 ? colour : ClosedLength(text, u'{', u'#');
}

std::u16string StripEscapeSequences(std::u16string_view text) {
  std::u16string plain;
  plain.reserve(text.size());
  while (!text.empty()) {
    const size_t length = EscapeSequenceLength(text);
    if (length == 0) plain += text.front();
    text.remove_prefix(length != 0 ? length : 1);
  }
  return plain;
}

std::u16string_view ExtractColourEscape(std::u16string_view text) {
  std::u16string_view last;
  for (size_t at = text.find(kEscape); at != kNowhere; at = text.find(kEscape, at + 1)) {
    const auto escape = ParseColourEscape(text.substr(at));
    if (escape) last = text.substr(at, escape->length);
  }
  return last;
}

}  // namespace parlen
