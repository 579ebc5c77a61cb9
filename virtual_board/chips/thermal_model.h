// How warm the virtual board runs: the processor at idle heats the CPU and the board towards an
// equilibrium that the fans lower, each fan's duty follows its curve in `Setup`, and its speed
// follows the duty. The state is plain data that `StepThermal` moves on, second by second.
#pragma once

#include <array>
#include <cstdint>

#include "platform/setup_variable.h"

namespace parlen::virtual_board {

// The fans as `Setup` keeps their blocks: the CPU fan, then chassis fans 1, 2 and 3.
inline constexpr int kModelledFans = 4;
inline constexpr int32_t kAmbientMillidegrees = 25'000;

struct ThermalState {
  int32_t cpu_millidegrees = kAmbientMillidegrees;
  int32_t board_millidegrees = kAmbientMillidegrees;
  std::array<uint8_t, kModelledFans> duty{};  // In percent.
  std::array<uint16_t, kModelledFans> rpm{};  // Zero where no fan is plugged in.
};

// The duty in percent that a fan block asks for at a temperature, by its mode: the block's own
// curve in Customize, else the mode's preset.
uint8_t CurveDuty(const FanSetupBlock& block, int degrees);

void StepThermal(ThermalState& state, const Setup& setup, uint32_t seconds);

}  // namespace parlen::virtual_board
