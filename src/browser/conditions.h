// Turns the conditions around a control into its state, and runs the forms' validity checks.
#pragma once

#include <cstdint>

#include "browser/control_state.h"

namespace parlen {

struct ControlInfo;
class Opcode;

// Runs the READ and WRITE expressions of a mapped form's question first. A condition that cannot
// be evaluated counts as false.
ControlState EvaluateControlCondition(const ControlInfo& control);

// The state of one of the question's options, from the conditions between the two.
ControlState EvaluateOptionCondition(const ControlInfo& question, const Opcode& option);

// Both return true when a check failed; its message has then been shown.
bool CheckInconsistentControls(uint16_t page);
bool CheckNoSubmitControls();

}  // namespace parlen
