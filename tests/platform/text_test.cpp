/*
 * Feeds literal inputs to the platform's text helpers and compares the results with literals, or
 * with the C library for plain numbers. Printing comes first, then number parsing and UTF-8,
 * escape sequences, configuration strings, language choice and shift states. The tests share no
 * fixture or state, so their order does not matter. Most print cases go through one helper that
 * runs the narrow and the wide printer on the same arguments, which keeps the two in step.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/config_strings.h"
#include "platform/escapes.h"
#include "platform/input.h"
#include "platform/languages.h"
#include "platform/print.h"
#include "uefi/system_table.h"

namespace parlen {
namespace {

// The expected text must be ASCII, since it is widened with AsciiToUnicode for the second check.
// Both printers get the same argument types, so a case also proves that neither depends on the
// width of its format.
template <typename... Arguments>
void ExpectPrint(const char* expected, const char* format, const Arguments&... arguments) {
  EXPECT_EQ(AsciiSPrint(format, arguments...), expected) << format;
  EXPECT_EQ(UnicodeSPrint(AsciiToUnicode(format), arguments...), AsciiToUnicode(expected));
}

TEST(Print, NumbersAgreeWithTheCLibrary) {
  // The C library is the reference only where both agree. Zero-filled negative numbers are left
  // out because they differ, as the next test shows.
  for (const char* format : {"%d", "%i", "%5d", "%x", "%X", "%08X", "%02x", "[%12x]%%"}) {
    for (const int value : {0, 9, 42, 255, 0x1234ABCD, INT32_MAX}) {
      char expected[32];
      std::snprintf(expected, sizeof(expected), format, value);
      ExpectPrint(expected, format, value);
    }
  }
}

TEST(Print, HasItsOwnRules) {
  // Zeros go in front of the sign: -42 takes three characters, so two zeros fill it to five, where
  // C would give -0042.
  ExpectPrint("00-42", "%05d", -42);
  // Without the l only the low 32 bits of -1 print; with it the value is sign-extended to sixteen
  // digits.
  ExpectPrint("ffffffff ffffffffffffffff", "%x %lx", -1, -1);
  ExpectPrint("-2147483648 -9223372036854775808", "%d %ld", INT32_MIN, INT64_MIN);
  ExpectPrint("ABC00000001", "%p", 0xABC00000001);
  // The star takes its width from the argument list, so 3 is used up before %d gets 7.
  ExpectPrint("  7", "%*d", 3, 7);
  // An unknown conversion prints its own letter and uses up no argument. In %lld the first l is a
  // prefix, the second is the unknown letter and d is plain text, so the 1 is still there for %d.
  ExpectPrint("u ld 1", "%u %lld %d", 1);
  // Width does nothing for strings, and the argument's type, not the case of the letter, tells
  // narrow from wide text: %S takes a std::string here.
  ExpectPrint("a|b|c|d", "%9s|%a|%S|%c", u"a", "b", std::string("c"), u'd');
  ExpectPrint("8be4df61-93ca-11d2-aa0d-00e098032b8c 8BE4DF61-93CA-11D2-AA0D-00E098032B8C", "%g %G",
              EFI_GLOBAL_VARIABLE, EFI_GLOBAL_VARIABLE);
  EXPECT_EQ(UnicodeSPrint(u"%a", "\x81"), u"\uFF81");
}

TEST(Print, NamesStatuses) {
  ExpectPrint("EFI_SUCCESS", "%r", EFI_SUCCESS);
  ExpectPrint("EFI_CRC_ERROR", "%r", EFI_CRC_ERROR);
  ExpectPrint("EFI_WARN_BUFFER_TOO_SMALL", "%r", 4);
  // The top bits choose the list of names: the low number 2 is EFI_DBE_BOF here and
  // EFI_NOT_AVAILABLE_YET on the next line.
  ExpectPrint("EFI_DBE_BOF", "%r", 0xC000000000000002);
  ExpectPrint("EFI_NOT_AVAILABLE_YET", "%r", 0xA000000000000002);
  ExpectPrint("EFI_WARN_INTERRUPT_SOURCE_QUIESCED", "%r", 0x2000000000000001);
  // A code without a name prints in hexadecimal without the error bit: 100 is 0x64.
  ExpectPrint("Status Code(64)", "%r", kErrorBit | 100);
}

TEST(Print, SurvivesAFormatThatDoesNotMatchItsArguments) {
  // A null string, a number where text or a GUID is due, a missing argument and a lone percent at
  // the end each print nothing.
  ExpectPrint("<><><><>", "<%s><%s><%g><%d>%", static_cast<const char16_t*>(nullptr), 5, 6);
  // The width does not fit an int, so it has to be limited rather than padded in full.
  EXPECT_LT(UnicodeSPrint(u"%99999999999999999999d", 1).size(), 2000u);
}

TEST(Text, ReadsAndComparesNumbers) {
  EXPECT_EQ(StrToNumber(u"-12", NumberBase::kSignedDecimal), static_cast<uint64_t>(-12));
  // Only the signed base reads a minus sign. Here it ends the number before the first digit, which
  // gives 0.
  EXPECT_EQ(StrToNumber(u"-12", NumberBase::kDecimal), 0u);
  EXPECT_EQ(StrToNumber(u"1fG", NumberBase::kHexadecimal), 31u);
  EXPECT_EQ(StrToNumber(u"1f", NumberBase::kDecimal), 1u);
  EXPECT_EQ(FormatTwoDigits(7) + FormatTwoDigits(12), u"0712");
  // Bytes compare as signed values: 0x80 counts as -128 and so sorts before 0x01.
  EXPECT_LT(CompareMem(Bytes{5, 0x80}, Bytes{5, 0x01}), 0);
  EXPECT_EQ(CompareMem(Bytes{5, 0x80}, Bytes{5, 0x80}), 0);
}

TEST(Text, Utf8BothWays) {
  // The encodings of the Unicode standard.
  const std::pair<std::u16string_view, std::string_view> pairs[] = {
      {u"K\u00FChler", "K\xC3\xBChler"},
      {u"\u98CE\u6247 \u20AC", "\xE9\xA3\x8E\xE6\x89\x87 \xE2\x82\xAC"},
      {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
  };
  for (const auto& [wide, utf8] : pairs) {
    EXPECT_EQ(UnicodeToUtf8(wide), utf8);
    EXPECT_EQ(Utf8ToUnicode(utf8), wide);
  }
  // Each surrogate without its partner becomes U+FFFD, which is EF BF BD in UTF-8, and the text
  // around it is kept.
  EXPECT_EQ(UnicodeToUtf8(u"a\xD83D-\xDE00"), "a\xEF\xBF\xBD-\xEF\xBF\xBD");
  // Overlong, a surrogate, beyond U+10FFFF, cut short, a stray continuation, never a lead byte.
  for (const std::string_view bad : {"\xC0\xAF", "\xE0\x80\xAF", "\xF0\x8F\xBF\xBF", "\xED\xA0\x80",
                                     "\xF4\x90\x80\x80", "x\xE9\xA3", "\x80", "\xFF"}) {
    EXPECT_FALSE(Utf8ToUnicode(bad)) << testing::PrintToString(bad);
  }
}

TEST(Escapes, ColourNumbersFillFromTheEnds) {
  const auto three = ParseColourEscape(u"\x1b[1;31;40mx").value();
  EXPECT_EQ(std::tuple(three.first, three.second, three.last, three.length),
            std::tuple(1, 31, 40, 10u));
  // With two numbers the second one is the last, and the middle stays empty.
  const auto two = ParseColourEscape(u"\x1b[1;44m").value();
  EXPECT_EQ(std::tuple(two.first, two.second, two.last), std::tuple(1, std::nullopt, 44));
  const auto none = ParseColourEscape(u"\x1b[m").value();
  EXPECT_EQ(std::tuple(none.first, none.last, none.length),
            std::tuple(std::nullopt, std::nullopt, 3u));
  EXPECT_TRUE(ParseColourEscape(u"\x1b[01;31;40m"));
  EXPECT_FALSE(ParseColourEscape(u"\x1b[001;31;40m"));
}

TEST(Escapes, BracesCarryAKindAndValues) {
  // The empty place between the semicolons reads as 0, and the length of 9 ends with the #, before
  // the x.
  const auto escape = ParseBraceEscape(u"\x1b{p25;;3#x").value();
  EXPECT_EQ(std::tuple(escape.kind, escape.values, escape.length),
            std::tuple('p', std::vector<uint32_t>{25, 0, 3}, 9u));
}

TEST(Escapes, OnlyClosedSequencesAreMarkup) {
  EXPECT_EQ(StripEscapeSequences(u"\x1b[1m\x1b[2mH\x1b{p1#i"), u"Hi");
  EXPECT_EQ(ExtractColourEscape(u"\x1b[1ma\x1b[2mb\x1b[3"), u"\x1b[2m");
  using namespace std::string_view_literals;
  // The sv suffix keeps the embedded zeros, at which a view made from a plain pointer would end.
  for (const std::u16string_view open : {u"\x1b"sv, u"\x1bx"sv, u"\x1b["sv, u"\x1b[31"sv,
                                         u"\x1b{p25;3"sv, u"\x1b[31\0m"sv, u"\x1b{p2\0#"sv}) {
    EXPECT_FALSE(ParseColourEscape(open) || ParseBraceEscape(open));
    EXPECT_EQ(StripEscapeSequences(open), open);
  }
}

TEST(ConfigStrings, EncodeAndDecode) {
  EXPECT_EQ(EncodeConfigName(u"Setup"), u"00530065007400750070");
  EXPECT_EQ(DecodeHexString(u"004a004A00&PATH"), u"JJ");
  EXPECT_EQ(EncodeConfigValue(Bytes{0xAB, 0x12}), u"12AB");
  // Bytes that read as UTF-16 text keep the order of their characters and end at the first zero
  // character, so the x is dropped. Other values, as above, come out with the last byte first.
  EXPECT_EQ(EncodeConfigValue(Bytes{'J', 0, 'B', 0, 0, 0, 'x', 0, 0, 0}), u"004A0042");
  EXPECT_EQ(DecodeHexNumber(u"123&"), (Bytes{0x23, 0x01}));
  EXPECT_EQ(EncodeConfigBytes(Bytes{0x61, 0xDF}), u"61df");
  // An odd digit at the end makes a byte of its own, 0x07.
  EXPECT_EQ(HexTextToBytes(u"61dF7"), (Bytes{0x61, 0xDF, 0x07}));
  EXPECT_EQ(RemoveConfigValues(u"PATH=0&OFFSET=0&WIDTH=1&VALUE=AA&OFFSET=4&WIDTH=1&VALUE=BB"),
            u"PATH=0&OFFSET=0&WIDTH=1&OFFSET=4&WIDTH=1");
}

TEST(Languages, StoringTakesTheFirstRelativeAndFetchingTheLast) {
  constexpr std::string_view kSupported = "en-US;zh-chs;zh-cht";
  EXPECT_EQ(GetBestLanguage(kSupported, {"zh-TW"}), "zh-chs");
  EXPECT_EQ(LibGetBestLanguage(kSupported, {"zh-TW"}), "zh-cht");
  // An exact match beats a relative that stands later in the list.
  EXPECT_EQ(LibGetBestLanguage(kSupported, {"zh-chs"}), "zh-chs");
  EXPECT_EQ(LibGetBestLanguage(kSupported, {"de-DE", "", "en"}), "en-US");
  EXPECT_EQ(GetBestLanguage(kSupported, {"de-DE", ""}), std::nullopt);
}

TEST(Input, AWantedPairAcceptsEitherKeyAndNothingMore) {
  EXPECT_TRUE(ShiftStateMatches(0x80000000, 0));
  EXPECT_TRUE(ShiftStateMatches(0x80000002, 0x80000003));
  EXPECT_FALSE(ShiftStateMatches(0x80000000, 0x80000003));
  // One key of the wanted pair is down, but so is another key (bit 0x8), which spoils the match.
  EXPECT_FALSE(ShiftStateMatches(0x8000000A, 0x80000003));
  EXPECT_FALSE(ShiftStateMatches(0x80000002, 0x80000001));
}

}  // namespace
}  // namespace parlen
