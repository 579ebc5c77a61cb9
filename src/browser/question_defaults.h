// Finds the default values that a question declares.
#pragma once

#include "browser/records.h"

namespace parlen {

// Fills the record's defaults, its default width and `has_default_expression` from its opcode.
void ParseQuestionDefaults(ControlRecord& question);

}  // namespace parlen
