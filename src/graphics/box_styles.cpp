#include "graphics/box_styles.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "graphics/bordered_area.h"
#include "graphics/shapes.h"

namespace parlen {
namespace {

using namespace box_style;

// Spreads the levels of one channel over the pixels of a band, by counting alone. With more levels
// than pixels each pixel skips some; otherwise each level lasts some pixels, and the remainder is
// handed out as one more pixel at a few regular periods. It may stop short of the end level.
class ChannelRamp {
 public:
  ChannelRamp(int start, int end, int pixels) : level_(start), end_(end) {
    const int levels = std::abs(end - start) + 1;
    if (pixels < levels) {
      stride_ = levels / pixels;
      spare_levels_ = levels % pixels;
    } else {
      pixels_per_level_ = pixels / levels;
      SplitStepRemainder(pixels, pixels % levels);
    }
    countdown_ = pixels_per_level_;
  }

  // The level of the band's next pixel.
  int Next() {
    if (countdown_ == 0) {
      countdown_ = pixels_per_level_;
      const int step = stride_ + (spare_levels_-- > 0 ? 1 : 0);
      level_ = level_ < end_ ? std::min(level_ + step, end_) : std::max(level_ - step, end_);
    }
    --countdown_;
    ++position_;
    for (const int period : periods_) {
      if (period != 0 && (position_ + 1) % period == 0) ++countdown_;
    }
    return level_;
  }

 private:
  void SplitStepRemainder(int pixels, int remainder) {
    for (int& period : periods_) {
      if (remainder <= 0) return;
      period = pixels / remainder + 1;
      remainder = pixels % remainder == 0 ? 0 : remainder - pixels / period;
    }
  }

  int level_;
  int end_;
  int stride_ = 1;
  int spare_levels_ = 0;
  int pixels_per_level_ = 1;
  std::array<int, 9> periods_ = {};
  int countdown_;
  int position_ = 0;
};

Extent BandWithin(Extent extent, GradientBand wanted) {
  const Extent band{wanted.first == 0 ? extent.first : std::max(wanted.first, extent.first),
                    wanted.last == 0 ? extent.last : std::min(wanted.last, extent.last)};
  return band.count() > 0 ? band : extent;
}

// Calls `paint(position, color)` for each row or column of the extent.
void WalkGradient(Extent extent, const GradientBoxStyle& style, auto paint) {
  if (extent.count() <= 0) return;
  const Extent band = BandWithin(extent, style.band);
  ChannelRamp red(RedOf(style.start), RedOf(style.end), band.count());
  ChannelRamp green(GreenOf(style.start), GreenOf(style.end), band.count());
  ChannelRamp blue(BlueOf(style.start), BlueOf(style.end), band.count());
  Color color = style.start;
  for (int position = extent.first; position <= extent.last; ++position) {
    if (position >= band.first && position <= band.last) {
      color = Rgb(red.Next(), green.Next(), blue.Next());
    }
    paint(position, color);
  }
}

void FillGradient(Surface image, Rect box, std::optional<Color> border,
                  const GradientBoxStyle& style) {
  const BorderedArea inside(image, box, border);
  const BorderedArea reach(image, box, style.flags & kGradientOverWholeBox ? std::nullopt : border);
  const Extent rows = reach.InnerRows();
  if (style.flags & kVerticalGradient) {
    WalkGradient(rows, style, [&](int y, Color color) { inside.FillRow(y, color); });
  } else {
    WalkGradient(reach.InnerColumns(), style, [&](int x, Color color) {
      DrawVLine(image, {x, rows.first}, rows.count(), color);
    });
  }
}

void DrawOutline(Surface image, Rect rect, uint32_t flags, int radius, Color color) {
  if (flags & kRectangle) {
    DrawRect(image, rect, color);
  } else if (flags & kRounded) {
    DrawRoundedRect(image, rect, radius, color);
  } else if (flags & kTopRounded) {
    DrawTopRoundedRect(image, rect, radius, color);
  } else if (flags & kBottomRounded) {
    DrawBottomRoundedRect(image, rect, radius, color);
  }
}

Color InnermostBorder(const BoxStyle& style) {
  return style.flags & kInnerBorder ? style.inner_border : style.border;
}

// All but the gradients. Returns whether the inside is still open for one.
bool DrawPlainBox(Surface image, Rect box, const BoxStyle& style) {
  if (style.flags & kSolid) {
    FillRect(image, box, style.border);
    return false;
  }
  DrawOutline(image, box, style.flags, style.radius, style.border);
  if (style.flags & kInnerBorder) {
    DrawOutline(image, box.Inset(1), style.flags, style.radius - 1, style.inner_border);
  }
  if (style.flags & kFill) FillFromCentre(image, box, style.fill, InnermostBorder(style));
  return !(style.flags & kFill);
}

}  // namespace

void DrawBoxStyleIntoImage(Surface image, const BoxStyle& style) {
  if (!DrawPlainBox(image, image.bounds(), style) || !(style.flags & (kStepDown | kStepUp))) return;
  GradientFillFromCentre(
      image, style.fill, style.gradient_step, InnermostBorder(style),
      style.flags & kStepDown ? GradientDirection::kTopDown : GradientDirection::kBottomUp);
}

void DrawStyledBox(Surface image, int x, Size size, const GradientBoxStyle& style) {
  constexpr uint32_t kAnyBorder =
      kRectangle | kRounded | kTopRounded | kBottomRounded | kInnerBorder;
  ClearSurface(image);
  const Rect box = Rect::At({x, 0}, size);
  const BoxStyle plain{style.flags, style.border, style.inner_border, style.start};
  if (!DrawPlainBox(image, box, plain)) return;
  if (!(style.flags & (kVerticalGradient | kHorizontalGradient))) return;
  FillGradient(image, box,
               style.flags & kAnyBorder ? std::optional(InnermostBorder(plain)) : std::nullopt,
               style);
}

}  // namespace parlen
