/*
 * Each entry holds pending choices next to a committed block, and edits pass from one to the other
 * only through Commit or ApplyAll. Load fills both from the setup bytes, IsDirty compares them,
 * Restore goes back to the committed state, and WriteBack copies committed values, never pending
 * ones, into a setup buffer. The entry for all fans has no place in setup; ApplyAll spreads its
 * mode and monitor over the others. Curves are stored as five temperatures and four PWMs but
 * edited as polylines, with MakePolyline and ValuesOf converting between the two.
 */
#include "board/fan_curve/fan_model.h"

#include <algorithm>

#include "resources/string_ids.h"

namespace parlen::fan_curve {
namespace {

constexpr uint8_t kFullPwm = 100;

// PresetCurve indexes the rows by FanMode, so their order must follow the enum. In the last row
// every point lies at 0 degrees and 100 %, which MakePolyline turns into a level line at full
// speed.
constexpr std::array<CurveValues, kModeCount> kPresetCurves{{
    {{60, 65, 70, 75, 80}, {30, 40, 50, 60}},  // Customize has none: shown as Silent.
    {{60, 65, 70, 75, 80}, {30, 40, 50, 60}},
    {{50, 60, 70, 75, 80}, {65, 70, 75, 80}},
    {{40, 50, 60, 70, 80}, {70, 75, 80, 90}},
    {{0, 0, 0, 0, 0}, {100, 100, 100, 100}},
}};

constexpr uint8_t Clamp(uint8_t value) { return value > 100 ? 100 : value; }

Vertex At(uint8_t temperature, uint8_t pwm, PlotScale scale) {
  return {temperature, pwm, {scale.x * temperature, scale.y * pwm}};
}

CurveValues CurveOf(const FanSetupBlock& block) {
  CurveValues values;
  std::copy_n(block.temperatures, kPointCount, values.temperatures.begin());
  std::copy_n(block.pwms, kPointCount - 1, values.pwms.begin());
  return values;
}

// What the graph shows of a stored curve.
CurveValues Clamped(CurveValues values) {
  for (auto& value : values.temperatures) value = Clamp(value);
  for (auto& value : values.pwms) value = Clamp(value);
  return values;
}

// `Setup` can be written by the operating system, and the screen indexes its buttons by these
// bytes: one that no screen writes is read as what the fan control makes of it, Silent and the
// processor's temperature.
FanMode ModeOf(uint8_t byte) {
  return byte < kModeCount ? static_cast<FanMode>(byte) : FanMode::kSilent;
}
FanMonitor MonitorOf(uint8_t byte) {
  return byte < kMonitorCount ? static_cast<FanMonitor>(byte) : FanMonitor::kCpu;
}

// IsDirty, Commit, ApplyAll and WriteBack all ask this, so a monitor choice that would not be
// stored does not count as a change either.
bool SavesMonitor(FanMode mode, int monitor_count) {
  return mode != FanMode::kFullSpeed && monitor_count > 0;
}

}  // namespace

// Row i here is entry i + 1 of the model. The first fan offers 0 monitors, so WriteBack leaves its
// monitor byte alone.
const std::array<FanDescriptor, kEntryCount - 1> kBoardFans{{
    {strings::kCpuFan, 0, offsetof(Setup, cpu_fan)},
    {strings::kChassisFan1, kMonitorCount, offsetof(Setup, chassis_fan_1)},
    {strings::kChassisFan2, kMonitorCount, offsetof(Setup, chassis_fan_2)},
    {strings::kChassisFan3, kMonitorCount, offsetof(Setup, chassis_fan_3)},
}};

// Five points become eight vertices. The Silent preset gives (0, 30), (60, 30), (65, 40), (70,
// 50), (75, 60), (80, 60), (80, 100), (100, 100): level up to P1, level again from P4 to P5's
// temperature, then straight up to full speed.
Polyline MakePolyline(const CurveValues& stored, PlotScale scale) {
  const CurveValues values = Clamped(stored);
  const auto& t = values.temperatures;
  const auto& p = values.pwms;
  return {At(0, p[0], scale),        At(t[0], p[0], scale),   At(t[1], p[1], scale),
          At(t[2], p[2], scale),     At(t[3], p[3], scale),   At(t[4], p[3], scale),
          At(t[4], kFullPwm, scale), At(100, kFullPwm, scale)};
}

CurveValues ValuesOf(const Polyline& curve) {
  CurveValues values;
  for (int point = 0; point < kPointCount; ++point) {
    values.temperatures[point] = curve[PointVertex(point)].temperature;
  }
  for (int point = 0; point < kPointCount - 1; ++point) {
    values.pwms[point] = curve[PointVertex(point)].pwm;
  }
  return values;
}

FanMode ShownMode(FanMode mode) {
  return static_cast<uint8_t>(mode) < kModeCount ? mode : FanMode::kSilent;
}

const CurveValues& PresetCurve(FanMode mode) {
  return kPresetCurves[static_cast<size_t>(ShownMode(mode))];
}

Result<FanModel> FanModel::Load(ByteView setup, PlotScale scale) {
  FanModel model;
  model.scale_ = scale;
  FanRecord& all = model.entries_[kAllFans];
  all.name = strings::kAllFansSetting;
  all.committed.mode = static_cast<uint8_t>(FanMode::kNone);
  all.committed.monitor = static_cast<uint8_t>(FanMonitor::kNone);
  for (size_t i = 0; i < kBoardFans.size(); ++i) {
    const FanDescriptor& fan = kBoardFans[i];
    // The namespace is needed: inside a member function a plain `Load` finds FanModel::Load.
    const auto block = parlen::Load<FanSetupBlock>(setup, fan.setup_offset);
    if (!block) return Error{EFI_BAD_BUFFER_SIZE};
    FanRecord& record = model.entries_[i + 1];
    record.name = fan.name;
    record.monitor_count = fan.monitor_count;
    record.setup_offset = fan.setup_offset;
    record.committed = *block;
    record.mode = ModeOf(block->mode);
    record.monitor = MonitorOf(block->monitor);
    // The corrected bytes count as committed, so an unknown value in setup does not show up as an
    // unsaved change. The next WriteBack stores the corrected mode.
    record.committed.mode = static_cast<uint8_t>(record.mode);
    record.committed.monitor = static_cast<uint8_t>(record.monitor);
    record.curve = record.saved = MakePolyline(CurveOf(*block), scale);
    all.monitor_count = std::max(all.monitor_count, fan.monitor_count);
  }
  return model;
}

bool FanModel::IsDirty(int index) const {
  const FanRecord& record = entries_[index];
  const FanSetupBlock& committed = record.committed;
  if (static_cast<uint8_t>(record.mode) != committed.mode) return true;
  if (SavesMonitor(record.mode, record.monitor_count) &&
      static_cast<uint8_t>(record.monitor) != committed.monitor) {
    return true;
  }
  if (record.mode != FanMode::kCustomize || index == kAllFans) return false;
  // The committed curve keeps its raw bytes. A stored 120 is drawn as 100, so it is limited here
  // too, or an untouched curve would look edited.
  return ValuesOf(record.curve) != Clamped(CurveOf(committed));
}

void FanModel::Commit(int index) {
  FanRecord& record = entries_[index];
  // This trusts the flag and does not call IsDirty, so the flag must be up to date before the
  // call.
  if (!record.dirty) return;
  record.committed.mode = static_cast<uint8_t>(record.mode);
  if (SavesMonitor(record.mode, record.monitor_count)) {
    record.committed.monitor = static_cast<uint8_t>(record.monitor);
  }
  if (record.mode == FanMode::kCustomize) {
    const CurveValues values = ValuesOf(record.curve);
    std::copy(values.temperatures.begin(), values.temperatures.end(),
              record.committed.temperatures);
    std::copy(values.pwms.begin(), values.pwms.end(), record.committed.pwms);
  }
  // From here on, Restore returns to this curve.
  record.saved = record.curve;
  record.dirty = false;
}

// The mode is copied unchecked, so one must have been chosen in the entry for all fans. A monitor
// of kNone means no choice, and each fan then keeps its own. Curves are not touched, and the dirty
// flags of all entries are cleared.
void FanModel::ApplyAll() {
  const FanMode mode = entries_[kAllFans].mode;
  const FanMonitor monitor = entries_[kAllFans].monitor;
  for (FanRecord& record : entries_) {
    record.committed.mode = static_cast<uint8_t>(mode);
    if (monitor != FanMonitor::kNone && SavesMonitor(mode, record.monitor_count)) {
      record.committed.monitor = static_cast<uint8_t>(monitor);
    }
    record.mode = mode;
    if (monitor != FanMonitor::kNone) record.monitor = monitor;
    record.dirty = false;
  }
}

// The casts need no range check for a fan, because Load has already corrected the committed bytes.
// The dirty flag is left as it was.
void FanModel::Restore(int index) {
  FanRecord& record = entries_[index];
  record.mode = static_cast<FanMode>(record.committed.mode);
  record.monitor = static_cast<FanMonitor>(record.committed.monitor);
  if (index != kAllFans) record.curve = record.saved;
}

std::optional<int> FanModel::FirstDirty() const {
  for (int index = 0; index < kEntryCount; ++index) {
    if (entries_[index].dirty) return index;
  }
  return std::nullopt;
}

// Each block is read first and only some fields are replaced, so the rest of its bytes survive.
// With Full Speed committed only the mode changes; the stored monitor and the Customize curve stay
// for a later return to them. A block that cannot be read is skipped.
void FanModel::WriteBack(MutableByteView setup) const {
  for (int index = kAllFans + 1; index < kEntryCount; ++index) {
    const FanRecord& record = entries_[index];
    auto block = parlen::Load<FanSetupBlock>(setup, *record.setup_offset);
    if (!block) continue;
    block->mode = record.committed.mode;
    const auto mode = static_cast<FanMode>(record.committed.mode);
    if (SavesMonitor(mode, record.monitor_count)) block->monitor = record.committed.monitor;
    if (mode == FanMode::kCustomize) {
      std::copy_n(record.committed.temperatures, kPointCount, block->temperatures);
      std::copy_n(record.committed.pwms, kPointCount - 1, block->pwms);
    }
    Store(setup, *record.setup_offset, *block);
  }
}

}  // namespace parlen::fan_curve
