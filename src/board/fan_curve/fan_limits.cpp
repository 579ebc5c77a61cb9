/*
 * A point is moved by holding the requested pixel within limits taken from its neighbours'
 * markers, turning it into degrees and percent, and then moving those values out of the forbidden
 * runs. Keys and the pointer share this path: StepFanPoint and DragFanPoint both call MoveFanPoint
 * first and a snap second. The Polyline passed in is the only state; its vertices hold both values
 * and pixel offsets from the origin, which StoreFanPoint keeps in step. ComputeFanDragZones works
 * out the areas to leave clear from the same neighbours.
 */
#include "board/fan_curve/fan_limits.h"

#include <algorithm>

namespace parlen::fan_curve {
namespace {

constexpr int kLastPoint = kPointCount - 1;

constexpr int Half(int value) { return value / 2; }
constexpr int CeilDivide(int value, int by) { return (value + by - 1) / by; }

// The lowest is allowed, the highest is not.
int Limit(int request, int lowest, int highest) {
  // With bounds 10 and 20, a request of 25 gives 19 and one of 3 gives 10. The bounds are not
  // compared with each other, so if they cross, the result breaks one of them.
  return request >= highest ? highest - 1 : std::max(request, lowest);
}

// The origin's own column and row already count as 1, so 0 is reached only from the frame beyond
// them. At 5 pixels a degree, offsets 1 to 5 give 1 degree and 6 gives 2. The exact offset is
// stored, not a multiple of the scale, so a drag can move the marker by single pixels.
void FanPointFromPixel(const GraphGeometry& graph, Polyline& curve, int point, Point at) {
  const PlotScale scale = graph.scale();
  int dx = at.x - graph.origin.x + 1;
  int temperature = CeilDivide(dx, scale.x);
  if (at.x < graph.origin.x) dx = temperature = 0;
  int dy = graph.origin.y - at.y + 1;
  int pwm = CeilDivide(dy, scale.y);
  if (at.y > graph.origin.y) dy = pwm = 0;
  StoreFanPoint(curve, point, temperature, pwm, {dx, dy});
}

// The two values are snapped separately. Only a changed point is stored again, and then on whole
// multiples of the scale; otherwise the exact pixel of a drag is kept.
template <typename Rule>
bool Snap(PlotScale scale, Polyline& curve, int point, Rule rule) {
  if (point == kLastPoint) return false;
  const Vertex& vertex = curve[PointVertex(point)];
  const int temperature = rule(kForbiddenTemperatures, vertex.temperature);
  const int pwm = rule(kForbiddenPwms, vertex.pwm);
  if (temperature == vertex.temperature && pwm == vertex.pwm) return false;
  StoreFanPoint(curve, point, temperature, pwm, {scale.x * temperature, scale.y * pwm});
  return true;
}

}  // namespace

Rect MarkerRect(const GraphGeometry& graph, const Polyline& curve, int point) {
  const Vertex& vertex = curve[PointVertex(point)];
  const Size size = graph.marker;
  // Half the marker cancels out in MarkerCentre. After a move to pixel (x, y) that gives values
  // above 0, the centre is at (x + 1, y + 1), and the limits and key steps below allow for that
  // shift.
  int left = graph.origin.x + vertex.pixel.x - Half(size.width);
  int top = graph.origin.y - vertex.pixel.y - Half(size.height) + 2;
  if (point != kLastPoint) {
    if (vertex.temperature == 0) left = graph.origin.x - Half(size.width) - graph.margin;
    if (vertex.pwm == 0) top = graph.origin.y + graph.margin - Half(size.height) + 1;
  }
  return Rect::At({left, top}, size);
}

int NextAllowed(const ForbiddenRun& run, int value) {
  return run.Contains(value) ? run.last + 1 : value;
}

// With a run of 1 to 19, 7 becomes 0, but 1 itself becomes 20. A run that starts at 0 has nothing
// below it, so it is left upward too.
int PreviousAllowed(const ForbiddenRun& run, int value) {
  if (run.Contains(value) && value != run.first && run.first >= 1) return run.first - 1;
  return NextAllowed(run, value);
}

void StoreFanPoint(Polyline& curve, int point, int temperature, int pwm, Point pixel) {
  const auto t = static_cast<uint8_t>(temperature);
  if (point == kLastPoint) {
    // P5 is the upright edge between vertices 5 and 6, so both take the new temperature. `pwm` and
    // `pixel.y` are ignored: the edge runs from P4's level to 100 %.
    for (int vertex : {5, 6}) {
      curve[vertex].temperature = t;
      curve[vertex].pixel.x = pixel.x;
    }
    return;
  }
  const auto p = static_cast<uint8_t>(pwm);
  curve[point + 1] = {t, p, pixel};
  // The level runs that begin and end the curve follow P1 and P4.
  if (point == 0 || point == kLastPoint - 1) {
    Vertex& level = curve[point == 0 ? 0 : 5];
    level.pwm = p;
    level.pixel.y = pixel.y;
  }
}

bool SnapPointUp(PlotScale scale, Polyline& curve, int point) {
  return Snap(scale, curve, point, NextAllowed);
}

bool SnapPointDown(PlotScale scale, Polyline& curve, int point) {
  return Snap(scale, curve, point, PreviousAllowed);
}

bool MoveFanPoint(const GraphGeometry& graph, Polyline& curve, int point, Point request) {
  const PlotScale scale = graph.scale();
  const int gap = kPointGap * scale.x;
  const int graph_y = graph.origin.y - graph.plot.height - graph.margin + 1;
  int lowest_x = graph.origin.x - graph.margin;
  int highest_x = graph.origin.x + graph.plot.width;
  if (point == kLastPoint) {
    // Both limits can be reached: the - 1 makes the stored offset exactly kP5MinTemperature *
    // scale.x, and Limit takes one off the upper bound.
    lowest_x = graph.origin.x + kP5MinTemperature * scale.x - 1;
    highest_x = graph.origin.x + kP5MaxTemperature * scale.x;
  }
  int lowest_y = graph_y + graph.margin;
  // Limit's last row is then origin.y + margin, on the frame, which is what lets a point reach 0
  // %.
  int highest_y = graph_y + 2 * graph.margin + graph.plot.height;
  if (point > 0) {
    const Point left = MarkerCentre(MarkerRect(graph, curve, point - 1));
    // The - 1 undoes the shift of the centre, so the closest offset is exactly the neighbour's
    // plus `gap`. As `highest_y` is exclusive, the lowest row left is that of a PWM equal to the
    // neighbour's.
    lowest_x = std::max(lowest_x, left.x + gap - 1);
    highest_y = left.y;
  }
  if (point < kLastPoint) {
    const Rect right = MarkerRect(graph, curve, point + 1);
    highest_x = right.x + right.width - Half(right.width) - gap;
    lowest_y = MarkerCentre(right).y - 1;
  }
  Point target{Limit(request.x, lowest_x, highest_x), Limit(request.y, lowest_y, highest_y)};
  // Stored curves need not be in order, and then the neighbours leave no room: stay on the plot.
  target.x = std::min(target.x, graph.origin.x + graph.plot.width - 1);
  target.y = std::max(target.y, graph_y + graph.margin);
  if (MarkerCentre(MarkerRect(graph, curve, point)) == target) return false;
  FanPointFromPixel(graph, curve, point, target);
  return true;
}

std::optional<Point> KeyStepRequest(const GraphGeometry& graph, const Polyline& curve, int point,
                                    UiAction key) {
  const PlotScale scale = graph.scale();
  // Takes the centre back to the point's own pixel. At 5 pixels a degree, 60 degrees is offset
  // 300; the right key asks for 305, which becomes 61.
  const Point from = MarkerCentre(MarkerRect(graph, curve, point)) - Point{1, 1};
  switch (key) {
    case UiAction::kLeft:
      return from - Point{scale.x, 0};
    case UiAction::kRight:
      return from + Point{scale.x, 0};
    case UiAction::kUp:
      if (point == kLastPoint) return std::nullopt;
      return from - Point{0, scale.y};
    case UiAction::kDown:
      if (point == kLastPoint) return std::nullopt;
      return from + Point{0, scale.y};
    default:
      return std::nullopt;
  }
}

bool StepFanPoint(const GraphGeometry& graph, Polyline& curve, int point, UiAction key) {
  const auto request = KeyStepRequest(graph, curve, point, key);
  if (!request) return false;
  MoveFanPoint(graph, curve, point, *request);
  // A step down from just above a run lands on its last value. The up rule would send it straight
  // back, so left and down need the other one to cross the run.
  if (key == UiAction::kLeft || key == UiAction::kDown) {
    SnapPointDown(graph.scale(), curve, point);
  } else {
    SnapPointUp(graph.scale(), curve, point);
  }
  return true;
}

bool DragFanPoint(const GraphGeometry& graph, Polyline& curve, int point, Point position) {
  const bool moved = MoveFanPoint(graph, curve, point, position);
  // The snap stands first so that it also runs when the point has moved; with `moved` in front it
  // would be skipped.
  return SnapPointUp(graph.scale(), curve, point) || moved;
}

std::vector<Rect> ComputeFanDragZones(const GraphGeometry& graph, const Polyline& curve,
                                      int point) {
  const PlotScale scale = graph.scale();
  const int height = graph.plot.height;
  const auto t = [&](int i) { return int{curve[PointVertex(i)].temperature}; };
  const auto p = [&](int i) { return i == kLastPoint ? 100 : int{curve[PointVertex(i)].pwm}; };
  const auto y = [&](int i) { return curve[PointVertex(i)].pixel.y; };
  const int t_ok = kForbiddenTemperatures.last + 1;
  const int p_ok = kForbiddenPwms.last + 1;

  int left = t_ok;
  if (point > 0) left = t(point - 1) + kPointGap;
  if (point == kLastPoint) left = std::max(left, kP5MinTemperature);
  const int right = point == kLastPoint ? kP5MaxTemperature : t(point + 1) - kPointGap;
  const int x = scale.x * left;
  const int width = (right == 0 ? scale.x : scale.x * right) - x;

  int top = height - y(4);
  if (point < kLastPoint - 1) top = y(point + 1) == 0 ? height - scale.y : height - y(point + 1);
  // A percent covers scale.y rows, and the added scale.y takes in the whole of the lowest level.
  // On a 300-row plot at 3 rows a percent, neighbours at 40 % and 60 %, both above the run, give
  // top 120 and bottom 183: 63 rows for 21 levels.
  int bottom = height - scale.y * p_ok + scale.y;
  if (point == kLastPoint) {
    bottom = height + scale.y - y(4);
  } else if (point > 0 && p(point - 1) >= p_ok) {
    bottom = height + scale.y - y(point - 1);
  }

  std::vector<Rect> zones;
  const Rect first{x, top, width, bottom - top};
  if (point == kLastPoint || (t(point + 1) - kPointGap >= t_ok && p(point + 1) >= p_ok)) {
    zones.push_back(first);
  }
  // Below the forbidden temperatures nothing is allowed on this board, so the only further zone
  // is the strip at 0 %.
  const bool zero_allowed = !kForbiddenPwms.Contains(0) && kForbiddenPwms.first > 0;
  // PWM may not fall from one point to the next, so 0 % is open only to P1 or to a point whose
  // left neighbour is below the end of the run.
  if (point < kLastPoint && (point == 0 || p(point - 1) < p_ok) && zero_allowed) {
    zones.push_back({first.x, height - scale.y, first.width, scale.y});
  }
  for (Rect& zone : zones) {
    // Neighbours that leave no room give a size of zero or less, which becomes a sliver of 2
    // pixels.
    zone.width = std::clamp(zone.width, 2, graph.plot.width);
    zone.height = std::clamp(zone.height, 2, graph.plot.height);
  }
  return zones;
}

}  // namespace parlen::fan_curve
