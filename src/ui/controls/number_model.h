// The numbers that a NUMERIC question allows, and how they are written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "browser/opcode.h"
#include "platform/text.h"
#include "ui/controls/prompt_attributes.h"

namespace parlen {

// Holds every signed and unsigned value of a question, and a step beyond, so nothing ever wraps.
using WideNumber = __int128;

class NumberModel {
 public:
  NumberModel() = default;
  NumberModel(const Opcode& numeric, const PromptAttributes& attributes);

  // The number that stored bytes stand for. Narrowing a number gives its bytes.
  WideNumber FromStored(uint64_t stored) const;

  WideNumber minimum() const { return minimum_; }
  bool is_signed() const { return base_ == NumberBase::kSignedDecimal; }
  bool has_step() const { return step_ != 0; }
  bool IsInRange(WideNumber value) const { return value >= minimum_ && value <= maximum_; }
  bool NeedsWarning(WideNumber value) const;

  WideNumber Clamp(WideNumber value) const;
  // Rounds a value in the range down to the grid of steps that starts at the minimum.
  WideNumber SnapToStep(WideNumber value) const;
  // Nothing when the step would leave the range.
  std::optional<WideNumber> Step(WideNumber value, bool up) const;

  std::u16string FormatNumericValue(WideNumber value) const;
  // Too many digits give a number beyond any range. An empty or doubly signed text is the minimum.
  WideNumber ParseNumericText(std::u16string_view text) const;
  // The text is no number but a word, which stands for the default value.
  bool IsKeyword(std::u16string_view text) const;

  // Whether a letter, a digit or the point may be typed.
  bool Accepts(char16_t character) const;
  // How many characters may be typed.
  size_t TextCapacity() const;

 private:
  int Radix() const { return base_ == NumberBase::kHexadecimal ? 16 : 10; }
  std::optional<uint8_t> DigitValue(char16_t character) const;

  PromptAttributes attributes_;
  size_t size_ = sizeof(uint8_t);
  NumberBase base_ = NumberBase::kDecimal;
  WideNumber minimum_ = 0;
  WideNumber maximum_ = 0;
  uint64_t step_ = 0;
};

}  // namespace parlen
