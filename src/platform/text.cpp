#include "platform/text.h"

#include <algorithm>

#include "platform/print.h"

namespace parlen {

std::u16string AsciiToUnicode(std::string_view text) {
  std::u16string wide(text.size(), u'\0');
  std::transform(text.begin(), text.end(), wide.begin(),
                 [](char c) { return static_cast<char16_t>(static_cast<int8_t>(c)); });
  return wide;
}

std::u16string Latin1ToUnicode(std::string_view text) {
  std::u16string wide(text.size(), u'\0');
  std::transform(text.begin(), text.end(), wide.begin(),
                 [](char c) { return static_cast<char16_t>(static_cast<uint8_t>(c)); });
  return wide;
}

std::string UnicodeToAscii(std::u16string_view text) {
  std::string narrow(text.size(), '\0');
  std::transform(text.begin(), text.end(), narrow.begin(),
                 [](char16_t c) { return static_cast<char>(c); });
  return narrow;
}

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kFirstPlane = 0x10000;

constexpr bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void AppendUtf8(std::string& out, char32_t c) {
  const auto byte = [&](char32_t value) { out.push_back(static_cast<char>(value)); };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | c >> 6);
    byte(0x80 | (c & 0x3F));
  } else if (c < kFirstPlane) {
    byte(0xE0 | c >> 12);
    byte(0x80 | (c >> 6 & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | c >> 18);
    byte(0x80 | (c >> 12 & 0x3F));
    byte(0x80 | (c >> 6 & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string UnicodeToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size(); ++at) {
    char32_t c = text[at];
    if (IsHighSurrogate(c) && at + 1 < text.size() && IsLowSurrogate(text[at + 1])) {
      c = kFirstPlane + ((c - 0xD800) << 10) + (text[++at] - 0xDC00);
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::optional<std::u16string> Utf8ToUnicode(std::string_view text) {
  // The least character of each length, below which a sequence is an overlong form.
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, kFirstPlane};
  std::u16string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const auto lead = static_cast<uint8_t>(text[at]);
    const size_t length = lead < 0x80         ? 1
                          : lead >> 5 == 0x6  ? 2
                          : lead >> 4 == 0xE  ? 3
                          : lead >> 3 == 0x1E ? 4
                                              : 0;
    if (length == 0 || at + length > text.size()) return std::nullopt;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t next = 1; next < length; ++next) {
      if (!IsUtf8Continuation(text[at + next])) return std::nullopt;
      c = c << 6 | (text[at + next] & 0x3F);
    }
    if (c < kLeast[length] || c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c)) {
      return std::nullopt;
    }
    if (c < kFirstPlane) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - kFirstPlane) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - kFirstPlane) & 0x3FF)));
    }
    at += length;
  }
  return out;
}

std::u16string TextFromBytes(ByteView bytes) {
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += sizeof(char16_t)) {
    const auto c = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    if (c == 0) break;
    text += c;
  }
  return text;
}

std::string AsciiFromBytes(ByteView bytes) {
  return {bytes.begin(), std::find(bytes.begin(), bytes.end(), 0)};
}

Bytes TerminatedBytes(std::u16string_view text) {
  Bytes bytes((text.size() + 1) * sizeof(char16_t));
  CopyBytes(bytes, ElementBytes(text));
  return bytes;
}

std::u16string ToUpperAscii(std::u16string_view text) {
  std::u16string upper(text);
  for (char16_t& c : upper) c = ToUpperAscii(c);
  return upper;
}

std::vector<std::string_view> SplitList(std::string_view list, char separator) {
  std::vector<std::string_view> parts;
  while (!list.empty()) {
    const size_t length = std::min(list.find(separator), list.size());
    if (length != 0) parts.push_back(list.substr(0, length));
    list.remove_prefix(std::min(length + 1, list.size()));
  }
  return parts;
}

bool BreaksBetweenAnyCharacters(char16_t c) {
  const auto within = [c](char16_t first, char16_t last) { return c >= first && c <= last; };
  const bool hangul = within(0x3130, 0x318F) || within(0xA960, 0xA97F) || within(0xAC00, 0xD7FF) ||
                      within(0xFFA0, 0xFFDC);
  return c > 0x3000 && !hangul;
}

bool IsClosingPunctuation(char16_t c) {
  constexpr std::u16string_view kClosing =
      u"!),.:;?]}\u2019\u201D\u3001\u3002\u3009\u300B\u300D\u300F\u3011\u3015\u3017\u3019\u301B"
      u"\u301E\u301F\uFF01\uFF09\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF3D\uFF5D\uFF60\uFF61\uFF63\uFF64";
  return kClosing.find(c) != kClosing.npos;
}

size_t KeepClosingPunctuation(std::u16string_view text, size_t cut, size_t fits) {
  size_t end = cut;
  while (end < fits && IsClosingPunctuation(text[end])) ++end;
  if (end >= text.size() || !IsClosingPunctuation(text[end])) return end;
  while (cut > 1 && IsClosingPunctuation(text[cut])) --cut;
  return cut;
}

LineSegment TakeSegment(std::u16string_view& text) {
  const std::u16string_view segment = text.substr(0, text.find_first_of(u"\r\n"));
  text.remove_prefix(segment.size());
  if (text.empty()) return {segment, LineBreak::kNone};
  if (text.starts_with(u"\r\n")) text.remove_prefix(1);
  const bool new_line = text.front() == u'\n';
  text.remove_prefix(1);
  return {segment, new_line ? LineBreak::kNewLine : LineBreak::kCarriageReturn};
}

uint64_t StrToNumber(std::u16string_view text, NumberBase base) {
  const bool negative = base == NumberBase::kSignedDecimal && text.starts_with(u'-');
  if (negative) text.remove_prefix(1);
  const unsigned radix = base == NumberBase::kHexadecimal ? 16 : 10;
  uint64_t value = 0;
  for (const char16_t c : text) {
    const auto digit = HexDigitValue(c);
    if (!digit || *digit >= radix) break;
    value = value * radix + *digit;
  }
  return negative ? 0 - value : value;
}

std::u16string FormatTwoDigits(int32_t value) {
  return UnicodeSPrint(value < 10 ? u"0%d" : u"%d", value);
}

int CompareMem(ByteView a, ByteView b) {
  const auto [in_a, in_b] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  if (in_a == a.end() || in_b == b.end()) return 0;
  return static_cast<int8_t>(*in_a) - static_cast<int8_t>(*in_b);
}

void WipeBytes(MutableByteView bytes) {
  volatile uint8_t* const data = bytes.data();
  for (size_t i = 0; i < bytes.size(); ++i) data[i] = 0;
}

void ZeroAndFreeString(std::u16string& text) {
  // Characters that were erased earlier still lie behind the end.
  text.resize(text.capacity());
  WipeBytes({reinterpret_cast<uint8_t*>(text.data()), text.size() * sizeof(char16_t)});
  std::u16string().swap(text);
}

}  // namespace parlen
