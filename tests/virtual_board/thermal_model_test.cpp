#include "virtual_board/chips/thermal_model.h"

#include <gtest/gtest.h>

#include "host/core.h"
#include "platform/hardware.h"
#include "virtual_board/chips/hardware_monitor.h"
#include "virtual_board/chipset.h"
#include "virtual_board/settings.h"

namespace parlen::virtual_board {
namespace {

constexpr uint8_t kCustomize = 0;
constexpr uint8_t kSilent = 1;
constexpr uint8_t kPerformance = 3;
constexpr uint8_t kFullSpeed = 4;

Setup AllFans(uint8_t mode) {
  Setup setup = DefaultSetup();
  for (FanSetupBlock* fan :
       {&setup.cpu_fan, &setup.chassis_fan_1, &setup.chassis_fan_2, &setup.chassis_fan_3}) {
    fan->mode = mode;
  }
  return setup;
}

ThermalState Settled(const Setup& setup) {
  ThermalState state;
  StepThermal(state, setup, 3600);
  return state;
}

TEST(ThermalModel, CurveDutyFollowsThePointsAndThePresets) {
  const FanSetupBlock custom{kCustomize, 0, {40, 50, 60, 70, 80}, {20, 40, 60, 80}};
  struct Case {
    FanSetupBlock block;
    int degrees;
    uint8_t duty;
  };
  const Case cases[] =
      {
          {custom, 30, 20},       {custom, 45, 30},    {custom, 60, 60},
          {custom, 75, 80},       {custom, 80, 100},   {custom, 120, 100},
          {{kSilent}, 30, 30},    {{kSilent}, 62, 34}, {{kPerformance}, 30, 70},
          {{kFullSpeed}, 0, 100}, {{77}, 30, 30},  // An unknown mode runs the Silent curve.
      };
  for (const Case& c : cases) {
    EXPECT_EQ(CurveDuty(c.block, c.degrees), c.duty) << int{c.block.mode} << " at " << c.degrees;
  }
}

TEST(ThermalModel, AHotterCurveSettlesCoolerWithFasterFans) {
  const ThermalState silent = Settled(AllFans(kSilent));
  const ThermalState performance = Settled(AllFans(kPerformance));
  const ThermalState full = Settled(AllFans(kFullSpeed));
  EXPECT_GT(silent.cpu_millidegrees, performance.cpu_millidegrees + 2'000);
  EXPECT_GT(performance.cpu_millidegrees, full.cpu_millidegrees);
  EXPECT_GT(silent.board_millidegrees, performance.board_millidegrees);
  EXPECT_GT(silent.cpu_millidegrees, silent.board_millidegrees);
  EXPECT_GT(silent.board_millidegrees, kAmbientMillidegrees);
  for (int fan = 0; fan < 3; ++fan) {
    EXPECT_LT(silent.rpm[fan], performance.rpm[fan]) << fan;
    EXPECT_LT(performance.rpm[fan], full.rpm[fan]) << fan;
  }
  EXPECT_EQ(full.rpm[3], 0) << "nothing is plugged into chassis fan 3";
}

TEST(ThermalModel, TemperaturesMoveTowardsTheEquilibrium) {
  const auto setup = AllFans(kSilent);
  const ThermalState settled = Settled(setup);
  ThermalState state;
  int32_t last = state.cpu_millidegrees;
  for (int minute = 0; minute < 5; ++minute) {
    StepThermal(state, setup, 60);
    EXPECT_GT(state.cpu_millidegrees, last) << minute;
    EXPECT_LE(state.cpu_millidegrees, settled.cpu_millidegrees) << minute;
    last = state.cpu_millidegrees;
  }
  // Full speed from the warm state cools it down again.
  const ThermalState full = Settled(AllFans(kFullSpeed));
  StepThermal(state, AllFans(kFullSpeed), 60);
  EXPECT_LT(state.cpu_millidegrees, last);
  EXPECT_GT(state.cpu_millidegrees, full.cpu_millidegrees);
  ThermalState untouched = state;
  StepThermal(untouched, setup, 0);
  EXPECT_EQ(untouched.cpu_millidegrees, state.cpu_millidegrees);
}

uint8_t MonitorRegister(uint8_t reg) {
  WritePort<uint8_t>(HardwareMonitorChip::kIndexPort, reg);
  return ReadPort<uint8_t>(HardwareMonitorChip::kDataPort);
}

TEST(ThermalModel, TheMonitorsRegistersWarmWithTheClock) {
  using Chip = HardwareMonitorChip;
  using namespace std::chrono_literals;
  host::Core core;
  InstallChipset();
  host::Events::Instance().Advance(10s);
  const uint8_t early = MonitorRegister(Chip::kCpuTemperature);
  EXPECT_EQ(MonitorRegister(Chip::kCpuTemperature), early) << "no time has passed";
  host::Events::Instance().Advance(10min);
  const uint8_t later = MonitorRegister(Chip::kCpuTemperature);
  EXPECT_GT(later, early);
  EXPECT_LT(later, 60);
  EXPECT_GT(later, MonitorRegister(Chip::kBoardTemperature));
  const auto count = [](int header) {
    const uint8_t reg = Chip::kFanCounts + 2 * header;
    return MonitorRegister(reg) << 8 | MonitorRegister(reg + 1);
  };
  // The default curve, Standard, runs the CPU fan at 65 % of its 2200 RPM.
  EXPECT_EQ(Chip::kCountClock / count(0), 1430);
  EXPECT_EQ(count(3), Chip::kStoppedCount);
  WritePort<uint8_t>(Chip::kIndexPort, Chip::kCpuTemperature);
  WritePort<uint8_t>(Chip::kDataPort, 0);
  EXPECT_EQ(MonitorRegister(Chip::kCpuTemperature), later) << "the readings are the sensors'";
}

}  // namespace
}  // namespace parlen::virtual_board
