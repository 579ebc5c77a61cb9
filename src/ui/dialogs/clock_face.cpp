#include "ui/dialogs/clock_face.h"

#include <array>

#include "graphics/image_files.h"
#include "graphics/screen.h"
#include "graphics/shapes.h"

namespace parlen {
namespace {

// A hand stands at one of sixty positions, clockwise from twelve o'clock.
constexpr int kPositions = 60;
constexpr int kQuarter = kPositions / 4;
constexpr int kHoursOnFace = 12;
constexpr int kBaseDistance = 5;
constexpr int kTipLength = 4;
constexpr Color kPlainFaceColor = 0xE6E6E6;
constexpr Color kSecondHandColor = 0x787878;

constexpr int kSineScale = 1'000'000;
constexpr std::array<int, kQuarter + 1> kQuarterSines = {
    0,      104528, 207912, 309017, 406737, 500000, 587785, 669131,
    743145, 809017, 866025, 913545, 951057, 978148, 994522, kSineScale};

// Where the flanks of a wide hand end, from its base.
struct Flanks {
  int last_position;
  std::array<Point, 4> ends;
};
constexpr std::array<Point, 4> kUpwardFlanks = {{{-2, 2}, {-1, 1}, {1, 1}, {2, 2}}};
constexpr Flanks kFlanks[] = {
    {9, kUpwardFlanks},
    {20, {{{-3, -2}, {-2, -1}, {-2, 1}, {-3, 2}}}},
    {39, {{{-2, -3}, {-1, -2}, {1, -2}, {2, -3}}}},
    {50, {{{2, -2}, {1, -1}, {1, 1}, {2, 2}}}},
    {59, kUpwardFlanks},
};

constexpr int Sine(int position) {
  position %= kPositions;
  if (position > 2 * kQuarter) return -Sine(position - 2 * kQuarter);
  return kQuarterSines[position > kQuarter ? 2 * kQuarter - position : position];
}

Point AlongHand(Surface face, int position, int distance) {
  return {face.width() / 2 + distance * Sine(position) / kSineScale,
          face.height() / 2 - distance * Sine(position + kQuarter) / kSineScale};
}

void DrawWideHand(Surface face, int position, int length) {
  const Point base = AlongHand(face, position, kBaseDistance);
  DrawLineAntialiased(face, AlongHand(face, position, length), base, kBlack);
  const Flanks* flanks = kFlanks;
  while (flanks->last_position < position) ++flanks;
  for (const Point end : flanks->ends) {
    DrawLineAntialiased(face, AlongHand(face, position, length - kTipLength), base + end, kBlack);
  }
}

void DrawThinHand(Surface face, int position, int length) {
  for (const Point shift : {Point{0, 0}, Point{1, 0}}) {
    DrawLineAntialiased(face, AlongHand(face, position, length) + shift,
                        AlongHand(face, position, kBaseDistance) + shift, kSecondHandColor);
  }
}

Image MakePlainFace(int side) {
  Image face = AllocImageBuffer({side, side}).value_or(Image());
  DrawCircleQuadrants(face, {side / 2, side / 2}, side / 2 - 1, kAllCorners, kBlack);
  FloodFillFromCentre(face, kPlainFaceColor, kBlack);
  return face;
}

}  // namespace

Image RenderClockFace(const EFI_TIME& time) {
  const PickerMetrics& metrics = Layout().picker;
  Image face = CachedImage(metrics.clock_face_image).Clone();
  if (face.empty()) face = MakePlainFace(metrics.clock_face_size);

  const int minutes_past_twelve = time.Hour % kHoursOnFace * kPositions + time.Minute;
  DrawWideHand(face, minutes_past_twelve / kHoursOnFace, metrics.hour_hand_length);
  DrawWideHand(face, time.Minute, metrics.minute_hand_length);
  DrawThinHand(face, time.Second, metrics.second_hand_length);
  return face;
}

}  // namespace parlen
