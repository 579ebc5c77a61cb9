// The fans of the fan-curve screen: their modes, curves and monitor choices, in three copies each
// (what the user is editing, what Apply committed, and the curve as last applied), and how they are
// read from and written back to the browser's copy of `Setup`. No drawing here.
#pragma once

#include <array>
#include <optional>

#include "graphics/geometry.h"
#include "platform/bytes.h"
#include "platform/result.h"
#include "platform/setup_variable.h"
#include "uefi/hii.h"

namespace parlen::fan_curve {

enum class FanMode : uint8_t {
  kCustomize = 0,
  kSilent = 1,
  kStandard = 2,
  kPerformance = 3,
  kFullSpeed = 4,
  kNone = 255,  // The All Fans entry before a mode is chosen.
};
inline constexpr int kModeCount = 5;

// The temperature source that a fan follows.
enum class FanMonitor : uint8_t { kCpu = 0, kBoard = 1, kNone = 255 };
inline constexpr int kMonitorCount = 2;

inline constexpr int kPointCount = 5;  // P1 to P5.
inline constexpr int kEntryCount = 5;  // All Fans Setting, then the four fans.
inline constexpr int kAllFans = 0;

// Values outside a run stay; one that lands inside is moved out (fan_limits.h).
struct ForbiddenRun {
  int first = 0;
  int last = 0;
  constexpr bool Contains(int value) const { return value >= first && value <= last; }
};

// One vertex of the drawn curve: its values, and its offset from the graph's origin in pixels
// (x to the right, y upwards). After a drag the pixels need not be multiples of the scale.
struct Vertex {
  uint8_t temperature = 0;
  uint8_t pwm = 0;
  Point pixel;
  friend constexpr bool operator==(const Vertex&, const Vertex&) = default;
};

// The curve is drawn through eight vertices: (0, p1), P1 to P4, (t5, p4), P5 = (t5, 100), (100,
// 100).
using Polyline = std::array<Vertex, 8>;
// The vertex that stands for point k (0 is P1).
constexpr int PointVertex(int point) { return point == kPointCount - 1 ? 6 : point + 1; }

// Pixels per degree and per percent: the plot's size divided by 100.
struct PlotScale {
  int x = 1;
  int y = 1;
};

// A curve by its nine bytes, as `Setup` keeps it.
struct CurveValues {
  std::array<uint8_t, kPointCount> temperatures{};
  std::array<uint8_t, kPointCount - 1> pwms{};
  friend constexpr bool operator==(const CurveValues&, const CurveValues&) = default;
};

// Stored values above 100 are drawn at 100.
Polyline MakePolyline(const CurveValues& values, PlotScale scale);
CurveValues ValuesOf(const Polyline& curve);
// Silent to Full Speed; every other mode has the Silent curve.
const CurveValues& PresetCurve(FanMode mode);
// The mode whose curve the graph shows: an unknown mode, or none yet, shows as Silent.
FanMode ShownMode(FanMode mode);

// A real fan of the board.
struct FanDescriptor {
  EFI_STRING_ID name;
  int monitor_count;
  size_t setup_offset;
};
extern const std::array<FanDescriptor, kEntryCount - 1> kBoardFans;

// The limits of the points, the same for every fan.
inline constexpr ForbiddenRun kForbiddenTemperatures{0, 29};
inline constexpr ForbiddenRun kForbiddenPwms{1, 19};
inline constexpr int kP5MinTemperature = 60;
inline constexpr int kP5MaxTemperature = 80;
inline constexpr int kPointGap = 5;  // Degrees between neighbouring points.

struct FanRecord {
  EFI_STRING_ID name = 0;
  int monitor_count = 0;
  std::optional<size_t> setup_offset;  // None for All Fans Setting, which is not saved.

  // What the user is editing.
  FanMode mode = FanMode::kNone;
  FanMonitor monitor = FanMonitor::kNone;
  Polyline curve{};  // The Customize curve.
  // The curve as last loaded, applied or committed: Discard goes back to it.
  Polyline saved{};
  // What will be saved. For a fan, starts as read from `Setup`.
  FanSetupBlock committed{};
  bool dirty = false;

  bool has_monitor_choice() const { return monitor_count > 0 && mode != FanMode::kFullSpeed; }
};

class FanModel {
 public:
  // EFI_BAD_BUFFER_SIZE when `setup` does not hold every fan's block. A mode or monitor byte out of
  // range is read, and so committed, as Silent and the processor.
  static Result<FanModel> Load(ByteView setup, PlotScale scale);

  FanRecord& entry(int index) { return entries_[index]; }
  const FanRecord& entry(int index) const { return entries_[index]; }
  PlotScale scale() const { return scale_; }

  // Whether saving would change what Apply committed for the entry: only the bytes that would be
  // committed count.
  bool IsDirty(int index) const;
  void UpdateDirty(int index) { entries_[index].dirty = IsDirty(index); }
  // Apply on a fan; nothing unless it is dirty.
  void Commit(int index);
  // Apply on All Fans Setting: its mode, and its monitor choice, for every entry.
  void ApplyAll();
  // Apply for whichever entry it is.
  void Apply(int index) { index == kAllFans ? ApplyAll() : Commit(index); }
  // Back to what was committed.
  void Restore(int index);
  // The first dirty entry.
  std::optional<int> FirstDirty() const;

  // Writes what was committed into a copy of `Setup`, fan by fan: the mode, the monitor choice
  // unless the fan has none or runs at full speed, the curve only in Customize.
  void WriteBack(MutableByteView setup) const;

 private:
  PlotScale scale_;
  std::array<FanRecord, kEntryCount> entries_;
};

}  // namespace parlen::fan_curve
