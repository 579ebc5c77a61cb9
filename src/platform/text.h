// Small helpers for UCS-2 and ASCII text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes.h"

namespace parlen {

// Each byte is widened as a signed value, so 0x80 becomes U+FF80.
std::u16string AsciiToUnicode(std::string_view text);
// For 8-bit text from outside, such as a server's: each byte is the character of that number.
std::u16string Latin1ToUnicode(std::string_view text);
// Keeps the low byte of each character.
std::string UnicodeToAscii(std::u16string_view text);
// A surrogate pair is one character; a surrogate without its partner becomes U+FFFD.
std::string UnicodeToUtf8(std::u16string_view text);
// Nothing when the bytes are not well-formed UTF-8 (the standard's shortest forms, no surrogates).
// A character beyond U+FFFF becomes a surrogate pair.
std::optional<std::u16string> Utf8ToUnicode(std::string_view text);
// A byte inside a character of UTF-8, where a text cannot be cut.
constexpr bool IsUtf8Continuation(char byte) { return (static_cast<uint8_t>(byte) >> 6) == 0x2; }

// The characters before the first NUL, or all of them when there is none.
std::u16string TextFromBytes(ByteView bytes);
std::string AsciiFromBytes(ByteView bytes);
// The characters and a terminator, as they are stored in variables and device paths.
Bytes TerminatedBytes(std::u16string_view text);
// For pointers from other drivers: null reads as the empty text.
constexpr std::u16string_view TextOrEmpty(const char16_t* text) { return text ? text : u""; }

constexpr bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
constexpr char16_t ToUpperAscii(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}
constexpr std::optional<uint8_t> HexDigitValue(char16_t c) {
  if (IsDigit(c)) return static_cast<uint8_t>(c - u'0');
  const char16_t upper = ToUpperAscii(c);
  if (upper < u'A' || upper > u'F') return std::nullopt;
  return static_cast<uint8_t>(upper - u'A' + 10);
}
std::u16string ToUpperAscii(std::u16string_view text);

// The non-empty parts of a list such as "en-US;de-DE".
std::vector<std::string_view> SplitList(std::string_view list, char separator);

enum class LineBreak { kNone, kNewLine, kCarriageReturn };
struct LineSegment {
  std::u16string_view text;
  LineBreak line_break;
};
// Takes the text up to the next "\n", "\r\n" or lone "\r" off the front, and the break with it.
LineSegment TakeSegment(std::u16string_view& text);

// Chinese and Japanese text may break a line between any two of its characters. Korean, like
// Latin text, breaks at blanks.
bool BreaksBetweenAnyCharacters(char16_t c);
// Punctuation that ends a clause or closes a bracket, as "，" and "。": no line may begin with it.
bool IsClosingPunctuation(char16_t c);
// Moves a break inside a word, before index `cut` of `text`, so that closing punctuation stays
// with the character before it: on this line while it is among the `fits` characters that fit,
// else both begin the next. At least one character stays on the line.
size_t KeepClosingPunctuation(std::u16string_view text, size_t cut, size_t fits);

enum class NumberBase { kDecimal, kHexadecimal, kSignedDecimal };
// Reads the leading digits; the value wraps when there are too many.
uint64_t StrToNumber(std::u16string_view text, NumberBase base);
std::u16string FormatTwoDigits(int32_t value);

// Orders two ranges over their common length, taking the bytes as signed (unlike memcmp).
int CompareMem(ByteView a, ByteView b);

// For passwords: the zeros are written even when nothing reads them afterwards.
void WipeBytes(MutableByteView bytes);
void ZeroAndFreeString(std::u16string& text);

}  // namespace parlen
