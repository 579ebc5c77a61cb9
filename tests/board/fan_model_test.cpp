/*
 * Exercises the fan curve editor's data and its movement rules without a screen. The model tests
 * load setup bytes into one record per fan, edit a record, and follow the edit through the dirty
 * check and the commit or restore to the bytes written back. The limit tests work directly on a
 * Polyline, whose vertices hold both values and pixels, and move its points by keys and drags.
 * Both halves share one scale, so expected pixels can be worked out from degrees and percent.
 */
#include "board/fan_curve/fan_model.h"

#include <gtest/gtest.h>

#include <random>

#include "board/fan_curve/fan_limits.h"

namespace parlen::fan_curve {
namespace {

// The graph of the 1024 x 768 screen, with its 20-pixel markers.
constexpr GraphGeometry kGraph{{259, 561}, {500, 300}, 2, {20, 20}};
// Pixels per degree and per percent. They must match the plot size in kGraph: 100 x 5 = 500 wide
// and 100 x 3 = 300 high.
constexpr PlotScale kScale{5, 3};

constexpr int kCpuFan = 1;
constexpr int kChassisFan1 = 2;
constexpr int kChassisFan2 = 3;

// Mode, monitor, five temperatures and four PWMs, 11 bytes in all. The fifth point has no stored
// PWM because it stands at 100 %.
constexpr FanSetupBlock kSilentOnCpu{1, 0, {60, 65, 70, 75, 80}, {30, 40, 50, 60}};

struct Values {
  int temperature;
  int pwm;
  friend bool operator==(const Values&, const Values&) = default;
};

std::vector<Values> ValuesAlong(const Polyline& curve) {
  std::vector<Values> values;
  for (const Vertex& vertex : curve) values.push_back({vertex.temperature, vertex.pwm});
  return values;
}

// Bytes outside the given blocks stay 0, so a fan that is left out reads as mode 0 with an
// all-zero curve.
Bytes SetupWith(std::initializer_list<std::pair<size_t, FanSetupBlock>> blocks) {
  Bytes setup(sizeof(Setup), 0);
  for (const auto& [offset, block] : blocks) Store(setup, offset, block);
  return setup;
}

Bytes DefaultFans() {
  return SetupWith(
      {{49, kSilentOnCpu}, {60, kSilentOnCpu}, {82, kSilentOnCpu}, {93, kSilentOnCpu}});
}

FanModel LoadModel(const Bytes& setup) {
  auto model = FanModel::Load(setup, kScale);
  EXPECT_TRUE(model);
  return *model;
}

// Both buffers must have the same length, since the loop runs to the end of the first.
std::vector<size_t> ChangedBytes(const Bytes& before, const Bytes& after) {
  std::vector<size_t> changed;
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] != after[i]) changed.push_back(i);
  }
  return changed;
}

TEST(FanModelTest, TheCurveOfAFanComesFromItsBlockAndIsDrawnWithinTheGraph) {
  Bytes setup = SetupWith({
      {49, {0, 0, {45, 55, 65, 72, 78}, {25, 35, 55, 70}}},
      {60, {0, 0, {200, 55, 65, 72, 255}, {25, 35, 55, 101}}},
  });
  const FanModel model = LoadModel(setup);
  // Five points give eight vertices. The first carries P1's PWM back to 0 degrees, P1 to P4 are
  // vertices 1 to 4, vertex 5 takes P4's PWM across to P5's temperature, vertex 6 is P5, and the
  // last runs on to 100 degrees.
  EXPECT_EQ(ValuesAlong(model.entry(kCpuFan).curve),
            (std::vector<Values>{
                {0, 25}, {45, 25}, {55, 35}, {65, 55}, {72, 70}, {78, 70}, {78, 100}, {100, 100}}));
  // 45 degrees x 5 = 225 and 25 % x 3 = 75, counted from the plot's origin with y upwards.
  EXPECT_EQ(model.entry(kCpuFan).curve[1].pixel, (Point{225, 75}));

  // Stored curve bytes above 100 are drawn at 100, but what was read is what goes back.
  const FanRecord& odd = model.entry(kChassisFan1);
  EXPECT_EQ(odd.curve[1].temperature, 100);
  EXPECT_EQ(odd.curve[5].pixel, (Point{500, 300}));
  // Limiting the drawn values must not count as an edit, or merely opening the screen would ask to
  // save.
  EXPECT_FALSE(model.IsDirty(kChassisFan1));
  // The All Fans entry shows Silent before a mode is chosen.
  EXPECT_EQ(PresetCurve(FanMode::kNone), PresetCurve(FanMode::kSilent));
  const Bytes read = setup;
  model.WriteBack(setup);
  EXPECT_EQ(setup, read);

  EXPECT_EQ(PresetCurve(FanMode::kPerformance),
            (CurveValues{{40, 50, 60, 70, 80}, {70, 75, 80, 90}}));
  EXPECT_EQ(ValuesAlong(MakePolyline(PresetCurve(FanMode::kFullSpeed), kScale))[3],
            (Values{0, 100}));
  // The last block starts at 93 and takes 11 bytes, so a setup of 103 bytes is one short.
  EXPECT_FALSE(FanModel::Load(Bytes(103, 0), kScale));
}

TEST(FanModelTest, AllFansAppliesItsModeToEveryFanAndOnlyTheModeBytesChange) {
  // The stored monitor bytes are 0, the processor, so neither no choice nor the processor may
  // change them. The preset's curve is not written either, which leaves the four mode bytes.
  for (const FanMonitor monitor : {FanMonitor::kNone, FanMonitor::kCpu}) {
    const Bytes read = DefaultFans();
    FanModel model = LoadModel(read);
    FanRecord& all = model.entry(kAllFans);
    EXPECT_EQ(all.monitor_count, 2);
    all.mode = FanMode::kPerformance;
    all.monitor = monitor;
    model.UpdateDirty(kAllFans);
    EXPECT_TRUE(all.dirty);
    model.Apply(kAllFans);
    for (int index = 0; index < kEntryCount; ++index) {
      // The dirty field is a stored result, so it is refreshed before it is read; IsDirty() works
      // from the record's current state.
      model.UpdateDirty(index);
      EXPECT_FALSE(model.entry(index).dirty) << index;
      EXPECT_EQ(model.entry(index).committed.mode, 3);
    }
    EXPECT_EQ(model.FirstDirty(), std::nullopt);
    Bytes written = read;
    model.WriteBack(written);
    EXPECT_EQ(ChangedBytes(read, written), (std::vector<size_t>{49, 60, 82, 93}));
  }
}

TEST(FanModelTest, OnlyWhatWouldBeCommittedMakesAFanChanged) {
  FanModel model = LoadModel(DefaultFans());
  FanRecord& chassis = model.entry(kChassisFan1);
  chassis.monitor = FanMonitor::kBoard;
  EXPECT_TRUE(model.IsDirty(kChassisFan1));
  chassis.mode = FanMode::kFullSpeed;  // Full Speed keeps no monitor choice.
  // The committed mode is set by hand to match Full Speed, so that the monitor is the one
  // remaining difference.
  chassis.committed.mode = 4;
  EXPECT_FALSE(model.IsDirty(kChassisFan1));

  FanRecord& cpu = model.entry(kCpuFan);  // It has no monitor choice.
  cpu.monitor = FanMonitor::kBoard;
  EXPECT_FALSE(model.IsDirty(kCpuFan));
  cpu.mode = FanMode::kCustomize;
  EXPECT_TRUE(model.IsDirty(kCpuFan));
  model.UpdateDirty(kCpuFan);
  model.Commit(kCpuFan);
  EXPECT_FALSE(model.IsDirty(kCpuFan));
  // Vertex 3 is P3. Its PWM counts here because the fan is in Customize, and 55 differs from the
  // committed 50.
  cpu.curve[3].pwm = 55;
  EXPECT_TRUE(model.IsDirty(kCpuFan));
}

TEST(FanModelTest, UnappliedEditsAreNeverWrittenAndRestoreGoesBackToTheCommittedState) {
  const Bytes read = DefaultFans();
  FanModel model = LoadModel(read);
  FanRecord& fan = model.entry(kChassisFan2);
  fan.mode = FanMode::kCustomize;
  fan.monitor = FanMonitor::kBoard;
  StoreFanPoint(fan.curve, 2, 70, 55, {350, 165});
  model.UpdateDirty(kChassisFan2);
  Bytes written = read;
  // WriteBack() takes the committed state, so the edits above leave the bytes as they were.
  model.WriteBack(written);
  EXPECT_EQ(written, read);

  model.Commit(kChassisFan2);
  model.WriteBack(written);
  // Mode and monitor are bytes 82 and 83. Five temperatures follow at 84 to 88, then the PWMs from
  // 89, so P3's is 91; its temperature stays 70 and byte 86 does not change.
  EXPECT_EQ(ChangedBytes(read, written), (std::vector<size_t>{82, 83, 91}));
  EXPECT_EQ(written[91], 55);

  StoreFanPoint(fan.curve, 2, 70, 80, {350, 240});
  fan.mode = FanMode::kStandard;
  // Restore goes back to the last commit, Customize with 55 %, and not to the Silent block that
  // was loaded.
  model.Restore(kChassisFan2);
  EXPECT_EQ(fan.mode, FanMode::kCustomize);
  EXPECT_EQ(fan.curve[3].pwm, 55);
  EXPECT_FALSE(model.IsDirty(kChassisFan2));
}

TEST(FanLimitsTest, MarkersStandOnTheirPointsAndOnTheFrameAtZero) {
  Polyline curve = MakePolyline(PresetCurve(FanMode::kSilent), kScale);
  StoreFanPoint(curve, 0, 45, 40, {225, 120});
  // 259 + 225 = 484 across; 561 - 120 + 2 = 443 down, where 2 is the third field of kGraph.
  EXPECT_EQ(MarkerCentre(MarkerRect(kGraph, curve, 0)), (Point{484, 443}));
  StoreFanPoint(curve, 0, 45, 0, {225, 0});
  // At 0 % the marker sits one pixel lower than that formula gives.
  EXPECT_EQ(MarkerRect(kGraph, curve, 0).y, 561 + 2 - 10 + 1);
  EXPECT_EQ(MarkerCentre(MarkerRect(kGraph, curve, 4)), (Point{259 + 400, 561 - 300 + 2}));
}

TEST(FanLimitsTest, ForbiddenValuesSnapOutOfTheirRuns) {
  struct Case {
    int value;
    int up;
    int down;
  };
  for (const Case& c :
       {Case{0, 0, 0}, Case{1, 20, 20}, Case{2, 20, 0}, Case{19, 20, 0}, Case{20, 20, 20}}) {
    EXPECT_EQ(NextAllowed(kForbiddenPwms, c.value), c.up) << c.value;
    EXPECT_EQ(PreviousAllowed(kForbiddenPwms, c.value), c.down) << c.value;
  }
  // No allowed temperature lies below this run, so even the downward search ends at 30.
  EXPECT_EQ(PreviousAllowed(kForbiddenTemperatures, 29), 30);
  EXPECT_EQ(PreviousAllowed(kForbiddenTemperatures, 0), 30);
}

// The points of a curve as the keys leave them.
Values After(Polyline curve, int point, std::initializer_list<UiAction> keys) {
  // The curve is a copy, so each check starts afresh. The step must report true even when a limit
  // holds the point still, as for P1 at 30 degrees going left.
  for (const UiAction key : keys) EXPECT_TRUE(StepFanPoint(kGraph, curve, point, key));
  const Vertex& vertex = curve[PointVertex(point)];
  return {vertex.temperature, vertex.pwm};
}

TEST(FanLimitsTest, ArrowKeysMoveAPointOneStepWithinItsLimits) {
  const Polyline silent = MakePolyline(PresetCurve(FanMode::kSilent), kScale);
  Polyline low = MakePolyline({{30, 40, 50, 60, 80}, {20, 30, 40, 50}}, kScale);
  EXPECT_EQ(After(low, 0, {UiAction::kDown}), (Values{30, 0}));
  EXPECT_EQ(After(low, 0, {UiAction::kDown, UiAction::kUp}), (Values{30, 20}));
  EXPECT_EQ(After(low, 0, {UiAction::kLeft}), (Values{30, 20}));
  EXPECT_EQ(After(silent, 0, {UiAction::kRight}), (Values{60, 30}));  // P2 is 5 degrees away.
  EXPECT_EQ(After(silent, 0, {UiAction::kLeft, UiAction::kLeft}), (Values{58, 30}));
  // Eleven steps from 50 % would reach 61, but P3 may not rise above P4's 60.
  EXPECT_EQ(After(silent, 2,
                  {UiAction::kUp, UiAction::kUp, UiAction::kUp, UiAction::kUp, UiAction::kUp,
                   UiAction::kUp, UiAction::kUp, UiAction::kUp, UiAction::kUp, UiAction::kUp,
                   UiAction::kUp}),
            (Values{70, 60}));
  EXPECT_EQ(After(silent, 4, {UiAction::kLeft}), (Values{80, 100}));  // P4 is at 75.
  EXPECT_EQ(After(low, 4, {UiAction::kRight}), (Values{80, 100}));
  EXPECT_EQ(After(low, 4, {UiAction::kLeft}), (Values{79, 100}));
  // P5 moves sideways only, so an upward key is refused.
  EXPECT_FALSE(StepFanPoint(kGraph, low, 4, UiAction::kUp));
}

TEST(FanLimitsTest, DragsLandOnAllowedValues) {
  // Positions round to the nearest value after the 2-pixel offset of the markers. In the last case
  // 288 + 2 = 290 pixels, and 290 / 3 gives 97; without the offset it would be 96.
  const Polyline curve = MakePolyline({{40, 50, 60, 70, 80}, {30, 40, 50, 60}}, kScale);
  struct Case {
    int point;
    Point at;
    Values expected;
  };
  for (const Case& c : {
           Case{0, {259 + 199, 561 + 40}, {40, 0}},     // Below the baseline.
           Case{0, {259 + 199, 561 - 30}, {40, 20}},    // 10 %.
           Case{0, {259 + 50, 561 - 89}, {30, 30}},     // 10 degrees.
           Case{1, {259 + 100, 561 - 200}, {45, 50}},   // Held by P1 and P3.
           Case{4, {259 + 480, 561 - 300}, {80, 100}},  // P5 stops at 80 degrees.
           Case{3, {259 + 349, 561 - 288}, {70, 97}},
       }) {
    Polyline moved = curve;
    DragFanPoint(kGraph, moved, c.point, c.at);
    const Vertex& vertex = moved[PointVertex(c.point)];
    EXPECT_EQ((Values{vertex.temperature, vertex.pwm}), c.expected) << c.point;
  }
}

TEST(FanLimitsTest, AStoredCurveOutOfOrderStillKeepsItsPointsOnThePlot) {
  // P1 at 100 degrees wants P2 at 105 or more while P3 wants it at 55 or less, so no position
  // satisfies both.
  Polyline curve = MakePolyline({{100, 50, 60, 70, 80}, {100, 40, 50, 60}}, kScale);
  for (const UiAction key : {UiAction::kLeft, UiAction::kRight, UiAction::kUp, UiAction::kDown}) {
    StepFanPoint(kGraph, curve, 1, key);
    EXPECT_LE(curve[2].temperature, 100);
    EXPECT_LE(curve[2].pwm, 100);
  }
}

TEST(FanLimitsTest, RandomKeysAndDragsKeepTheCurveValid) {
  std::mt19937 random(17);
  Polyline curve = MakePolyline(PresetCurve(FanMode::kStandard), kScale);
  const UiAction keys[] = {UiAction::kLeft, UiAction::kRight, UiAction::kUp, UiAction::kDown};
  for (int step = 0; step < 20000; ++step) {
    const int point = static_cast<int>(random() % kPointCount);
    if (random() % 2 == 0) {
      StepFanPoint(kGraph, curve, point, keys[random() % 4]);
    } else {
      // The ranges, x 200 to 819 and y 220 to 619, reach past the plot on all four sides. The
      // fixed seed makes a failing step repeatable.
      const Point at{static_cast<int>(200 + random() % 620),
                     static_cast<int>(220 + random() % 400)};
      DragFanPoint(kGraph, curve, point, at);
    }
    const CurveValues values = ValuesOf(curve);
    for (int i = 0; i + 1 < kPointCount; ++i) {
      ASSERT_GE(values.temperatures[i + 1] - values.temperatures[i], kPointGap) << step;
    }
    for (int i = 0; i + 1 < kPointCount - 1; ++i) ASSERT_LE(values.pwms[i], values.pwms[i + 1]);
    for (const int pwm : values.pwms) {
      ASSERT_TRUE(pwm <= 100 && !kForbiddenPwms.Contains(pwm)) << step;
    }
    ASSERT_GE(values.temperatures[0], 30);
    ASSERT_TRUE(values.temperatures[4] >= 60 && values.temperatures[4] <= 80) << step;
    // Vertices 0 and 5 are not points of their own; they must follow P1's and P4's PWM for the
    // line to stay level there.
    ASSERT_EQ(curve[0].pwm, values.pwms[0]);
    ASSERT_EQ(curve[5].pwm, values.pwms[3]);
  }
}

TEST(FanLimitsTest, TheMovedPointsZonesLieBetweenItsNeighbours) {
  Polyline curve = MakePolyline({{30, 45, 60, 75, 80}, {0, 30, 50, 70}}, kScale);
  // P3 may go from 45 + 5 to 75 - 5 degrees, x 250 to 350, and from 70 % down to 30 %. With y
  // counted from the top that is 90 to 210, plus 3 pixels for the last percent.
  EXPECT_EQ(ComputeFanDragZones(kGraph, curve, 2), (std::vector<Rect>{{250, 90, 100, 123}}));
  StoreFanPoint(curve, 1, 45, 0, {225, 0});
  // With P2 at 0 % the forbidden 1 to 19 % splits the zone: one part ends at 20 %, and a 3-pixel
  // strip remains for 0 %.
  EXPECT_EQ(ComputeFanDragZones(kGraph, curve, 2),
            (std::vector<Rect>{{250, 90, 100, 153}, {250, 297, 100, 3}}));
  // P4 at 75 leaves P5 just 80 degrees, so its zone shrinks to a sliver at x = 400.
  EXPECT_EQ(ComputeFanDragZones(kGraph, curve, 4), (std::vector<Rect>{{400, 0, 2, 3}}));
}

}  // namespace
}  // namespace parlen::fan_curve
