// What setup reads from a control's IFR: texts, limits, storage, options and conditions.
// An accessor gives 0 for a null opcode and for one that has no such field.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "browser/records.h"

namespace parlen {

EFI_STRING_ID GetPromptStringId(const Opcode& opcode);  // Questions and reset buttons.
EFI_STRING_ID GetHelpStringId(const Opcode& opcode);    // The same, and TEXT.
EFI_STRING_ID GetTitleStringId(const Opcode& opcode);   // FORM, SUBTITLE and FORM_SET.
// These three change the code in place, and do nothing to an opcode without such a field.
void SetPromptStringId(const Opcode& opcode, EFI_STRING_ID id);
void SetHelpStringId(const Opcode& opcode, EFI_STRING_ID id);
void SetQuestionOffset(const Opcode& opcode, uint16_t offset);

// All zero unless the opcode is a question.
EFI_IFR_QUESTION_HEADER GetQuestionHeader(const Opcode& opcode);
// The limits of a NUMERIC's value, or of the length of a STRING or PASSWORD.
uint64_t GetQuestionMinimum(const Opcode& opcode);
uint64_t GetQuestionMaximum(const Opcode& opcode);
uint64_t GetQuestionStep(const Opcode& opcode);  // NUMERIC only.
// Bytes of storage. 0 for an ordered list: see `GetValueWidth`.
size_t GetQuestionWidth(const Opcode& opcode);
// The same, but for an ordered list MaxContainers times the width of its first option.
size_t GetValueWidth(const Opcode& opcode);
// Where the value lies in the control's variable: 0 in a name/value or a private variable.
uint16_t GetQuestionOffset(const ControlInfo& control);
ControlKind GetCheckboxKind(const Opcode& checkbox);

// The little-endian number in up to eight bytes.
uint64_t NumberFromBytes(ByteView bytes);
// The bytes that a value of an EFI_IFR_TYPE_... takes; 0 for a type without a fixed size.
size_t GetIfrTypeSize(uint8_t type);

struct QuestionOption {
  EFI_STRING_ID text = 0;
  uint64_t value = 0;
  uint8_t flags = 0;
};

struct QuestionOptions {
  EFI_HII_HANDLE handle = nullptr;  // Whose strings the texts are.
  std::vector<QuestionOption> options;
};

// Of a ONE_OF_OPTION.
QuestionOption ReadOption(const Opcode& option);
// The options that are not suppressed, in order; "Disabled" and "Enabled" for a check box.
QuestionOptions GetQuestionOptions(const ControlInfo& control);

struct OptionValueSize {
  uint8_t type = EFI_IFR_TYPE_NUM_SIZE_8;
  size_t width = 1;
};

// Of the first option that is not suppressed.
std::optional<OptionValueSize> GetOptionValueSize(const ControlInfo& control);

// The conditions whose scopes hold the control, outermost first; for a check, its own comes last.
std::vector<Opcode> GetEnclosingConditions(const ControlInfo& control);

// What the innermost SUPPRESS_IF around the control compares with, when its outermost condition is
// a SUPPRESS_IF too.
std::optional<uint16_t> GetSuppressCompareValue(const ControlInfo& control);

// A condition that makes a control a special item, or the template of a list of them.
struct SpecialCondition {
  static constexpr uint16_t kTemplate = 0xFFFF;

  const SpecialItem* item = nullptr;  // Lives as long as the driver.
  VariableIndex variable = 0;         // The variable that is tested.
  uint16_t value = 0;                 // What it is compared with.
  Opcode compare;                     // The EQ_ID_VAL or EQ_ID_VAL_LIST.
};

// The outermost condition around the control that tests a variable of the special-item list.
std::optional<SpecialCondition> FindConditionOpcode(const ControlInfo& control);
std::optional<uint16_t> GetConditionCompareValue(const ControlInfo& control);
void SetConditionCompareValue(const SpecialCondition& condition, uint16_t value);

// A copy of the control with its own copy of its conditions, opcode and scope, which can be changed
// without touching the form package. Nothing when it has no opcode or memory runs out.
std::optional<ControlInfo> CloneControl(const ControlInfo& control);
// The same for a ONE_OF, but the copy's scope holds just `options`, typed like its first option.
std::optional<ControlInfo> ExpandControlOpcodes(const ControlInfo& control,
                                                std::span<const QuestionOption> options);

// A control that no form declares: a label, the page tabs, the help memo.
ControlInfo MakeControl(ControlKind kind, EFI_HII_HANDLE handle, Opcode opcode = {});
Opcode MakeSubtitleOpcode(EFI_STRING_ID text);

}  // namespace parlen
