// What its conditions and the access level make of a control.
#pragma once

#include <cstdint>

namespace parlen {

enum class ControlState : uint8_t {
  kShown = 0,
  kHidden = 1,
  kGrayed = 3,
  kInconsistent = 4,  // only for an INCONSISTENT_IF check
  kNoSubmit = 5,      // only for a NO_SUBMIT_IF check
};

constexpr bool IsVisible(ControlState state) {
  return state == ControlState::kShown || state == ControlState::kGrayed;
}

}  // namespace parlen
