#include "browser/question.h"
#include "browser/value_stack.h"
#include "platform/config_strings.h"
#include "platform/firmware.h"
#include "platform/print.h"
#include "platform/text.h"
#include "uefi/firmware_services.h"
#include "uefi/services.h"

namespace parlen {
namespace {

constexpr size_t kNowhere = std::u16string::npos;

enum class NumberFormat : uint8_t { kUnsigned, kSigned, kLowerHex, kUpperHex };
enum class FindFormat : uint8_t { kCaseSensitive, kCaseInsensitive };
enum class SpanFlags : uint8_t { kFirstMatching, kFirstNonMatching };

// The one byte that follows the header.
template <typename T>
T ReadMode(const Opcode& opcode) {
  return opcode.Read<T>(sizeof(EFI_IFR_OP_HEADER));
}

EFI_UNICODE_COLLATION2_PROTOCOL* RequireCollation(ValueStack& stack) {
  auto* collation = LocateUnicodeCollation();
  if (!collation) stack.Fail(EFI_NOT_FOUND);
  return collation;
}

HiiValue ChangeCase(bool to_upper, ValueStack& stack) {
  auto* collation = RequireCollation(stack);
  std::u16string text = stack.PopText();
  if (collation) (to_upper ? collation->StrUpr : collation->StrLwr)(collation, text.data());
  return HiiValue::Text(std::move(text));
}

HiiValue Match(ValueStack& stack) {
  const std::u16string text = stack.PopText();
  const std::u16string pattern = stack.PopText();
  auto* collation = RequireCollation(stack);
  return HiiValue::Boolean(collation &&
                           collation->MetaiMatch(collation, text.c_str(), pattern.c_str()));
}

HiiValue ToUint(ValueStack& stack) {
  const HiiValue value = stack.Pop();
  if (value.IsScalar()) return HiiValue::Number(value.number);
  stack.Push(value);
  const std::u16string text = ToUpperAscii(stack.PopText());

  constexpr std::u16string_view kHexPrefix = u"0X";
  const size_t prefix = text.find(kHexPrefix);
  if (prefix == kNowhere) return HiiValue::Number(0);
  const Bytes number = DecodeHexNumber(text.substr(prefix + kHexPrefix.size()));
  if (number.size() > sizeof(uint64_t)) stack.Fail(EFI_BUFFER_TOO_SMALL);
  return HiiValue::Number(NumberFromBytes(Slice(ByteView(number), 0, sizeof(uint64_t))));
}

HiiValue ToString(NumberFormat format, ValueStack& stack) {
  HiiValue value = stack.Pop();
  if (value.IsString()) return value;
  if (value.type == EFI_IFR_TYPE_BOOLEAN) {
    return HiiValue::Text(value.IsTrue() ? u"True" : u"False");
  }
  if (!value.IsNumeric() || format > NumberFormat::kUpperHex) stack.Fail(EFI_UNSUPPORTED);
  const char16_t* pattern = format == NumberFormat::kLowerHex   ? u"%lx"
                            : format == NumberFormat::kUpperHex ? u"%lX"
                                                                : u"%ld";
  return HiiValue::Text(UnicodeSPrint(pattern, value.number));
}

HiiValue ToBoolean(ValueStack& stack) {
  HiiValue value = stack.Pop();
  if (value.IsScalar()) return HiiValue::Boolean(value.number != 0);
  if (!value.IsString()) return value;
  if (!value.text) stack.Fail(EFI_INVALID_PARAMETER);
  if (value.text == u"true") return HiiValue::Boolean(true);
  return value.text == u"false" ? HiiValue::Boolean(false) : HiiValue::Other();
}

HiiValue Length(ValueStack& stack) {
  const HiiValue value = stack.Pop();
  if (!value.text) stack.Fail(EFI_INVALID_PARAMETER);
  return HiiValue::Number(value.text ? value.text->size() : 0);
}

HiiValue Mid(ValueStack& stack) {
  const uint64_t length = stack.PopNumber(EFI_UNSUPPORTED);
  const uint64_t index = stack.PopNumber(EFI_UNSUPPORTED);
  const std::u16string text = stack.PopText();
  return HiiValue::Text(index < text.size() ? text.substr(index, length) : u"");
}

HiiValue Find(FindFormat format, ValueStack& stack) {
  if (format > FindFormat::kCaseInsensitive) stack.Fail(EFI_UNSUPPORTED);
  const uint64_t index = stack.PopNumber(EFI_UNSUPPORTED);
  std::u16string wanted = stack.PopText();
  std::u16string text = stack.PopText();
  if (format == FindFormat::kCaseInsensitive) {
    wanted = ToUpperAscii(wanted);
    text = ToUpperAscii(text);
  }
  return HiiValue::Number(index < text.size() ? text.find(wanted, index) : kNowhere);
}

HiiValue Token(ValueStack& stack) {
  uint64_t count = stack.PopNumber(EFI_UNSUPPORTED);
  const std::u16string delimiter = stack.PopText();
  const std::u16string text = stack.PopText();
  if (delimiter.empty()) return HiiValue::Text(u"");

  std::u16string_view rest = text;
  for (; count > 0; --count) {
    const size_t found = rest.find(delimiter);
    if (found == kNowhere) return HiiValue::Text(u"");
    rest.remove_prefix(found + delimiter.size());
  }
  return HiiValue::Text(std::u16string(rest.substr(0, rest.find(delimiter))));
}

HiiValue Span(SpanFlags flags, ValueStack& stack) {
  uint64_t index = stack.PopNumber(EFI_UNSUPPORTED);
  const std::u16string ranges = stack.PopText();
  const std::u16string text = stack.PopText();
  if (index >= text.size()) stack.Fail(EFI_UNSUPPORTED);

  for (; index < text.size(); ++index) {
    for (size_t low = 0; low + 1 < ranges.size(); low += 2) {
      const bool inside = text[index] >= ranges[low] && text[index] <= ranges[low + 1];
      if (inside == (flags == SpanFlags::kFirstMatching)) return HiiValue::Number(index);
    }
  }
  return HiiValue::Number(index);
}

HiiValue Catenate(ValueStack& stack) {
  const std::u16string right = stack.PopText();
  return HiiValue::Text(stack.PopText() + right);
}

}  // namespace

std::optional<HiiValue> RunStringOperator(const Opcode& opcode, ValueStack& stack) {
  switch (opcode.code()) {
    case EFI_IFR_TO_LOWER_OP:
    case EFI_IFR_TO_UPPER_OP:
      return ChangeCase(opcode.Is(EFI_IFR_TO_UPPER_OP), stack);
    case EFI_IFR_MATCH_OP:
      return Match(stack);
    case EFI_IFR_TO_UINT_OP:
      return ToUint(stack);
    case EFI_IFR_TO_STRING_OP:
      return ToString(ReadMode<NumberFormat>(opcode), stack);
    case EFI_IFR_TO_BOOLEAN_OP:
      return ToBoolean(stack);
    case EFI_IFR_LENGTH_OP:
      return Length(stack);
    case EFI_IFR_MID_OP:
      return Mid(stack);
    case EFI_IFR_FIND_OP:
      return Find(ReadMode<FindFormat>(opcode), stack);
    case EFI_IFR_TOKEN_OP:
      return Token(stack);
    case EFI_IFR_SPAN_OP:
      return Span(ReadMode<SpanFlags>(opcode), stack);
    case EFI_IFR_CATENATE_OP:
      return Catenate(stack);
    default:
      return std::nullopt;
  }
}

}  // namespace parlen
