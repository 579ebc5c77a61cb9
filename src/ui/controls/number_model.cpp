#include "ui/controls/number_model.h"

#include <algorithm>

#include "browser/question.h"

namespace parlen {
namespace {

constexpr WideNumber kBeyondAnyRange = WideNumber{1} << 65;
constexpr size_t kKeywordLength = 10;

NumberBase BaseOf(const Opcode& numeric, const PromptAttributes& attributes) {
  const uint8_t display = numeric.Read<EFI_IFR_NUMERIC>().Flags & EFI_IFR_DISPLAY;
  if (display == EFI_IFR_DISPLAY_INT_DEC) return NumberBase::kSignedDecimal;
  // Fractions are always decimal.
  return display == EFI_IFR_DISPLAY_UINT_HEX && attributes.fraction_digits == 0
             ? NumberBase::kHexadecimal
             : NumberBase::kDecimal;
}

}  // namespace

NumberModel::NumberModel(const Opcode& numeric, const PromptAttributes& attributes)
    : attributes_(attributes),
      size_(std::clamp(GetQuestionWidth(numeric), sizeof(uint8_t), sizeof(uint64_t))),
      base_(BaseOf(numeric, attributes)),
      minimum_(FromStored(GetQuestionMinimum(numeric))),
      maximum_(FromStored(GetQuestionMaximum(numeric))),
      step_(GetQuestionStep(numeric)) {}

WideNumber NumberModel::FromStored(uint64_t stored) const {
  const WideNumber count = WideNumber{1} << (8 * size_);
  const WideNumber value = stored & (count - 1);
  return is_signed() && 2 * value >= count ? value - count : value;
}

bool NumberModel::NeedsWarning(WideNumber value) const {
  if (!attributes_.warn_threshold) return false;
  const uint32_t threshold = *attributes_.warn_threshold;
  return is_signed() ? value >= static_cast<int32_t>(threshold) : value >= threshold;
}

WideNumber NumberModel::Clamp(WideNumber value) const {
  return std::max(std::min(value, maximum_), minimum_);
}

WideNumber NumberModel::SnapToStep(WideNumber value) const {
  return step_ > 1 ? value - static_cast<uint64_t>(value - minimum_) % step_ : value;
}

std::optional<WideNumber> NumberModel::Step(WideNumber value, bool up) const {
  value = up ? value + step_ : value - step_;
  return IsInRange(value) ? std::optional(value) : std::nullopt;
}

std::u16string NumberModel::FormatNumericValue(WideNumber value) const {
  constexpr std::u16string_view kDigits = u"0123456789abcdef";
  const int fraction = attributes_.fraction_digits;
  auto rest = static_cast<uint64_t>(value < 0 ? -value : value);
  std::u16string text;
  for (int place = 0; rest != 0 || place <= fraction; ++place, rest /= Radix()) {
    if (place != 0 && place == fraction) text += u'.';
    text += kDigits[rest % Radix()];
  }
  if (value < 0) text += u'-';
  std::reverse(text.begin(), text.end());
  return text;
}

std::optional<uint8_t> NumberModel::DigitValue(char16_t character) const {
  const auto value = HexDigitValue(character);
  return value && *value < Radix() ? value : std::nullopt;
}

WideNumber NumberModel::ParseNumericText(std::u16string_view text) const {
  const bool negative = is_signed() && text.starts_with(u'-');
  if (text.empty() || (negative && text.rfind(u'-') != 0)) return minimum_;
  if (negative || text.starts_with(u'+')) text.remove_prefix(1);

  WideNumber value = 0;
  const auto take_digit = [&] {
    const auto digit = text.empty() ? std::nullopt : DigitValue(text.front());
    if (digit) text.remove_prefix(1);
    value = std::min(value * Radix() + digit.value_or(0), kBeyondAnyRange);
  };
  while (!text.empty() && DigitValue(text.front())) take_digit();
  if (text.starts_with(u'.')) text.remove_prefix(1);
  for (int place = 0; place < attributes_.fraction_digits; ++place) take_digit();
  return negative ? -value : value;
}

bool NumberModel::IsKeyword(std::u16string_view text) const {
  return attributes_.auto_keyword && std::any_of(text.begin(), text.end(), [this](char16_t c) {
           return c >= u'A' && !DigitValue(c);
         });
}

bool NumberModel::Accepts(char16_t character) const {
  if (character == u'.') return attributes_.fraction_digits > 0;
  const char16_t upper = ToUpperAscii(character);
  return DigitValue(character) || (attributes_.auto_keyword && upper >= u'A' && upper <= u'Z');
}

size_t NumberModel::TextCapacity() const {
  size_t capacity = (size_ == 1 ? 3 : 3 * size_ - 1) + is_signed();
  if (attributes_.auto_keyword) capacity = std::max(capacity, kKeywordLength);
  if (attributes_.fraction_digits > 0) ++capacity;
  return std::max(
      {capacity, FormatNumericValue(minimum_).size(), FormatNumericValue(maximum_).size()});
}

}  // namespace parlen
