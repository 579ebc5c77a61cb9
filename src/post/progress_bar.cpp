#include "post/progress_bar.h"

#include <algorithm>

#include "platform/display.h"
#include "platform/module_state.h"
#include "platform/post_state.h"
#include "post/post_images.h"

namespace parlen {
namespace {

constexpr Color kBarColor = 0xC0C0C0;
constexpr int kFrameWidth = 2;

struct PostProgressBar {
  Rect area;
  int step = 0;
  int filled = 0;
  bool shown = false;
};

int Pixels(uint64_t count) { return static_cast<int>(std::min<uint64_t>(count, UINT16_MAX)); }

void FillPostRect(Rect area, Color color) {
  area = area.Intersect(Rect::At({}, DisplaySize()));
  if (!Post().quiet_boot || area.empty()) return;
  GraphicsOutput()->Blt(GraphicsOutput(), &color, EfiBltVideoFill, 0, 0, area.x, area.y, area.width,
                        area.height, 0);
}

}  // namespace

EFI_STATUS SetUpPostProgressBar(uint64_t x, uint64_t y, uint64_t width, uint64_t height,
                                uint64_t steps) {
  if (steps == 0) return EFI_INVALID_PARAMETER;
  State<PostProgressBar>() = {
      .area = {Pixels(x), Pixels(y), Pixels(width / steps * steps), Pixels(height)},
      .step = Pixels(width / steps)};
  return EFI_SUCCESS;
}

void AdvancePostProgressBar() {
  PostProgressBar& bar = State<PostProgressBar>();
  if (bar.filled + bar.step > bar.area.width) return;
  bar.filled += bar.step;
  if (!bar.shown) return;
  // The frame and the filled part have one colour, so only the part still to come is left black.
  const Rect to_come = bar.area.Moved({bar.filled, 0}).Intersect(bar.area.Inset(kFrameWidth));
  FillPostRect(bar.area, kBarColor);
  FillPostRect(to_come, kBlack);
}

void ShowPostProgressBar() {
  State<PostProgressBar>().shown = true;
  AdvancePostProgressBar();
}

}  // namespace parlen
