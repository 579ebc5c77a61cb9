#include "virtual_board/chips/thermal_model.h"

#include <algorithm>

namespace parlen::virtual_board {
namespace {

constexpr uint8_t kFullDuty = 100;
constexpr uint8_t kCustomize = 0;
constexpr uint8_t kBoardMonitor = 1;

struct Curve {
  uint8_t temperatures[5];
  uint8_t pwms[4];
};

// Silent to Full Speed; any other mode runs the Silent curve.
constexpr Curve kPresets[] = {
    {{60, 65, 70, 75, 80}, {30, 40, 50, 60}},
    {{50, 60, 70, 75, 80}, {65, 70, 75, 80}},
    {{40, 50, 60, 70, 80}, {70, 75, 80, 90}},
    {{0, 0, 0, 0, 0}, {100, 100, 100, 100}},
};

struct Fan {
  FanSetupBlock Setup::* block;
  uint16_t full_rpm;  // Zero: nothing on the header.
  bool follows_cpu;
};
constexpr std::array<Fan, kModelledFans> kFans{{
    {&Setup::cpu_fan, 2200, true},
    {&Setup::chassis_fan_1, 1500, false},
    {&Setup::chassis_fan_2, 1400, false},
    {&Setup::chassis_fan_3, 0, false},
}};

// What idle load adds above the air around it with the fans stopped; airflow divides it.
constexpr int32_t kBoardRise = 20'000;
constexpr int32_t kCpuRise = 12'000;
constexpr int32_t kBoardSeconds = 120;  // How slowly each closes on its equilibrium.
constexpr int32_t kCpuSeconds = 20;

int32_t Cooled(int32_t rise, int airflow, int strength) {
  return rise * 100 / (100 + strength * airflow);
}

}  // namespace

uint8_t CurveDuty(const FanSetupBlock& block, int degrees) {
  Curve curve;
  if (block.mode == kCustomize) {
    std::copy_n(block.temperatures, 5, curve.temperatures);
    std::copy_n(block.pwms, 4, curve.pwms);
  } else {
    curve = kPresets[block.mode >= 1 && block.mode <= 4 ? block.mode - 1 : 0];
  }
  const auto& t = curve.temperatures;
  const auto& p = curve.pwms;
  if (degrees >= t[4]) return kFullDuty;
  if (degrees >= t[3]) return std::min(p[3], kFullDuty);
  if (degrees < t[0]) return std::min(p[0], kFullDuty);
  int point = 0;
  while (degrees >= t[point + 1]) ++point;
  const int span = t[point + 1] - t[point];
  const int duty = p[point] + (p[point + 1] - p[point]) * (degrees - t[point]) / std::max(span, 1);
  return static_cast<uint8_t>(std::clamp(duty, 0, int{kFullDuty}));
}

void StepThermal(ThermalState& state, const Setup& setup, uint32_t seconds) {
  for (uint32_t second = 0; second < seconds; ++second) {
    for (int i = 0; i < kModelledFans; ++i) {
      const FanSetupBlock& block = setup.*kFans[i].block;
      const bool board = !kFans[i].follows_cpu && block.monitor == kBoardMonitor;
      const int32_t sensed = board ? state.board_millidegrees : state.cpu_millidegrees;
      state.duty[i] = CurveDuty(block, sensed / 1000);
      state.rpm[i] = static_cast<uint16_t>(kFans[i].full_rpm * state.duty[i] / kFullDuty);
    }
    const int chassis_airflow = (state.duty[1] + state.duty[2]) / 2;
    const int32_t board_target = kAmbientMillidegrees + Cooled(kBoardRise, chassis_airflow, 2);
    const int32_t cpu_target = state.board_millidegrees + Cooled(kCpuRise, state.duty[0], 3);
    state.board_millidegrees += (board_target - state.board_millidegrees) / kBoardSeconds;
    state.cpu_millidegrees += (cpu_target - state.cpu_millidegrees) / kCpuSeconds;
  }
}

}  // namespace parlen::virtual_board
