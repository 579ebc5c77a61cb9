#include "ui/controls/progress_bar.h"

#include <algorithm>
#include <iterator>

#include "graphics/screen.h"
#include "graphics/shapes.h"
#include "graphics/text/text_image.h"
#include "platform/print.h"

namespace parlen {
namespace {

constexpr Color kFilled = 0x927E37;
constexpr Color kSheen = 0xAAAAAA;
constexpr Color kUnfilled = 0x343434;
constexpr Color kPercentage = 0xF5F5F5;
constexpr int kFontReduction = 2;
// How much of the sheen each tenth of the height gets, from the top.
constexpr uint8_t kSheenAlphas[] = {0, 5, 10, 30, 50, 70, 90, 120, 130, 150};

Color FilledRowColor(int row, int height) {
  constexpr int kBands = std::size(kSheenAlphas);
  int band = 0;
  while (band < kBands - 1 && row > (band + 1) * (height / kBands)) ++band;
  return AlphaBlendPixel(kSheen, kFilled, kSheenAlphas[band]);
}

}  // namespace

int ProgressBar::Progress::Of(int whole) const {
  return total == 0 ? 0 : static_cast<int>(int64_t{current} * whole / total);
}

void ProgressBar::SetValue(uint32_t total, uint32_t current) {
  const Progress value{total, std::min(current, total)};
  if (value == value_) return;
  value_ = value;
  picture_is_current_ = false;
}

EFI_STATUS ProgressBar::Draw() {
  const bool resized = layer_.image.size() != rect().size();
  if (resized) {
    if (const EFI_STATUS status = layer_.Allocate(rect()); Failed(status)) return status;
  }
  const bool unchanged = !std::exchange(picture_is_current_, true) && value_ == drawn_;
  if (resized || value_ != drawn_) Render();
  layer_.position = rect().origin();
  ShowLayerOnTop(layer_);
  return unchanged ? EFI_ABORTED : EFI_SUCCESS;
}

void ProgressBar::Render() {
  drawn_ = value_;
  Image& bar = layer_.image;
  ClearSurface(bar, kUnfilled);
  for (int row = 0; row < bar.height(); ++row) {
    DrawHLine(bar, {0, row}, value_.Of(bar.width()), FilledRowColor(row, bar.height()));
  }
  const FontSize font{Screen().font.width - kFontReduction, Screen().font.height - kFontReduction};
  const TextImage text =
      RenderTextToImage(UnicodeSPrint(u"%d%%", value_.Of(100)), font, kPercentage);
  BlendRectToBuffer(bar, bar.bounds().Centred(text.image.size()).origin(), text.image);
}

}  // namespace parlen
