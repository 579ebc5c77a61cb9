// Evaluates the expressions of the forms against the working copies of the variables.
#pragma once

#include <cstdint>

#include "browser/records.h"
#include "browser/value_stack.h"
#include "platform/result.h"

namespace parlen {

// The expression that follows `opener`, a condition or a VALUE, as seen from `control`. It ends at
// the first opcode that is no operator, and must leave exactly one value.
Result<HiiValue> EvaluateExpression(const ControlInfo& control, const Opcode& opener);

// The smaller language of a mapped form's READ, WRITE and DEFAULT, which can also get and set
// variables. `opener` is the READ, WRITE or VALUE. The value is undefined when nothing came out.
HiiValue EvalStorageExpression(const ControlInfo& control, const Opcode& opener);

// The first eight bytes of a question's value; 0 for an id that names none.
Result<uint64_t> GetQuestionValueById(uint16_t question_id, uint16_t page);

// Writes the low bytes of a number, unless they are there already: expressions run at every
// redraw, and that must not count as an edit.
EFI_STATUS UpdateVariableNumber(VariableIndex index, size_t offset, size_t width, uint64_t number);

}  // namespace parlen
