// Where the points of a Customize curve may go: moving one toward a pixel within its neighbours'
// limits, moving its values out of the forbidden runs, and the areas that the graph leaves clear
// while a point is moved. Pixels here are those of the canvas unless said otherwise.
#pragma once

#include <vector>

#include "board/fan_curve/fan_model.h"
#include "graphics/geometry.h"
#include "platform/input.h"

namespace parlen::fan_curve {

struct GraphGeometry {
  Point origin;    // Of 0 degrees and 0 %: the plot's bottom-left pixel.
  Size plot;       // 100 degrees across, 100 % up.
  int margin = 0;  // The frame around the plot.
  Size marker;     // Of every point marker.

  PlotScale scale() const { return {plot.width / 100, plot.height / 100}; }
  // The plot, in canvas pixels.
  Rect plot_rect() const { return {origin.x, origin.y - plot.height + 1, plot.width, plot.height}; }
};

// Where the marker of a point stands. A point at 0 degrees or 0 % sits on the frame.
Rect MarkerRect(const GraphGeometry& graph, const Polyline& curve, int point);
constexpr Point MarkerCentre(Rect marker) {
  return {marker.x + marker.width / 2, marker.y + marker.height / 2};
}

// The up rule: a value in the run becomes the first value above it.
int NextAllowed(const ForbiddenRun& run, int value);
// The down rule: a value in the run goes below it if there is room, else up.
int PreviousAllowed(const ForbiddenRun& run, int value);

// Moves the point toward `request`, within the plot and at least kPointGap degrees from its
// neighbours, with its PWM between theirs; P5 stays between its two limits. False when the point
// is already there.
bool MoveFanPoint(const GraphGeometry& graph, Polyline& curve, int point, Point request);
// Stores the values and pixels of a point, and of the vertices that go with it.
void StoreFanPoint(Polyline& curve, int point, int temperature, int pwm, Point pixel);
// Moves P1 to P4 out of the forbidden runs. True when something changed.
bool SnapPointUp(PlotScale scale, Polyline& curve, int point);
bool SnapPointDown(PlotScale scale, Polyline& curve, int point);

// Where the user asks a point to go with one arrow key: nothing for a key that does not move it.
std::optional<Point> KeyStepRequest(const GraphGeometry& graph, const Polyline& curve, int point,
                                    UiAction key);
// One arrow key on a moved point: the step, and the snap in the direction of the key. The key is
// taken even when the point stays; false for a key that does not move points.
bool StepFanPoint(const GraphGeometry& graph, Polyline& curve, int point, UiAction key);
// The pointer drags a point to `position`.
bool DragFanPoint(const GraphGeometry& graph, Polyline& curve, int point, Point position);

// The areas, in pixels of the plot (from its top-left), into which the moved point may go.
std::vector<Rect> ComputeFanDragZones(const GraphGeometry& graph, const Polyline& curve, int point);

}  // namespace parlen::fan_curve
