#include "post/post_images.h"

#include <algorithm>

#include "boot/flow_state.h"
#include "graphics/images/image.h"
#include "graphics/screen.h"
#include "platform/display.h"
#include "platform/module_state.h"
#include "post/bgrt.h"
#include "post/gif_animation.h"

namespace parlen {
namespace {

// A small centred image looks best with its middle at the golden section of the height.
constexpr int kSmallImagePercent = 40;
constexpr int kGoldenSectionPerMille = 382;
// Anything further out is off every screen, and sums of such offsets cannot overflow.
constexpr int64_t kFarthestOffset = 1 << 24;

struct DrawnRect {
  bool tracking = false;
  bool has_gif = false;
  Rect area;
};

Point PlaceImage(Size image, Size screen, ImagePosition position) {
  const int left = static_cast<int>(std::clamp(position.x, -kFarthestOffset, kFarthestOffset));
  const int top = static_cast<int>(std::clamp(position.y, -kFarthestOffset, kFarthestOffset));
  const Point room = {screen.width - image.width, screen.height - image.height};
  const Point centre = {room.x / 2, room.y / 2};
  const int right = room.x - left;
  const int bottom = room.y - top;
  const bool small = image.width <= screen.width * kSmallImagePercent / 100 &&
                     image.height <= screen.height * kSmallImagePercent / 100;
  const int raised = screen.height * kGoldenSectionPerMille / 1000 - image.height / 2;

  // In the order of Placement.
  const Point origins[] = {
      {left, top},       {centre.x, top},  {right, top},
      {right, centre.y}, {right, bottom},  {centre.x, bottom},
      {left, bottom},    {left, centre.y}, {centre.x, small ? raised : centre.y}};
  const auto index = static_cast<size_t>(position.placement);
  return origins[index < std::size(origins) ? index : 0];
}

Rect Union(Rect a, Rect b) {
  if (a.empty()) return b;
  const Point origin = {std::min(a.x, b.x), std::min(a.y, b.y)};
  return Rect::At(origin, {std::max(a.right(), b.right()) - origin.x,
                           std::max(a.bottom(), b.bottom()) - origin.y});
}

Size Show(const Image& image, ImagePosition position, ImageFit fit) {
  const Size size = image.size();
  const Size screen = DisplaySize();
  if (fit == ImageFit::kFitScreen && (size.width > screen.width || size.height > screen.height)) {
    SetGopModeNearest({static_cast<uint32_t>(size.width), static_cast<uint32_t>(size.height)});
  }
  BlitWithPlacement(image, position);
  return size;
}

Result<Size> DrawGif(ByteView file, ImagePosition position, ImageFit fit) {
  // An animation outlives the caller's bytes.
  auto copy = Buffer<>::CopyOf(file);
  if (!copy) return Error{EFI_OUT_OF_RESOURCES};
  auto decoder = GifDecoder::Open(copy->bytes());
  if (!decoder) return decoder.error();
  const Size size = Show(decoder->canvas(), position, fit);
  DrawnRect& drawn = State<DrawnRect>();
  drawn.has_gif |= drawn.tracking;
  if (decoder->delay() == 0) return size;
  if (Flow().enter_setup_requested) {
    StopAnimationsAndClear();
  } else {
    StartGifAnimation(std::move(*copy), std::move(*decoder), position);
  }
  return size;
}

}  // namespace

Size DisplaySize() { return GraphicsModeSize().value_or(Size{}); }

Result<Size> DrawImage(ByteView file, ImagePosition position, ImageFit fit) {
  if (!LocateGop()) return Error{EFI_UNSUPPORTED};
  if (DetectImageFormat(file) == ImageFormat::kGif) return DrawGif(file, position, fit);
  const Result<Image> image = DecodeAnyImage(file);
  if (!image) return image.error();
  return Show(*image, position, fit);
}

void BlitWithPlacement(ConstSurface image, ImagePosition position) {
  const Size screen = DisplaySize();
  const Point origin = PlaceImage(image.size(), screen, position);
  const Rect area = Rect::At(origin, image.size()).Intersect(Rect::At({}, screen));
  if (area.empty()) return;

  const Point source = area.origin() - origin;
  GraphicsOutput()->Blt(GraphicsOutput(), const_cast<Color*>(image.pixels()), EfiBltBufferToVideo,
                        source.x, source.y, area.x, area.y, area.width, area.height,
                        image.pitch() * sizeof(Color));
  DrawnRect& drawn = State<DrawnRect>();
  if (drawn.tracking) drawn.area = Union(drawn.area, area);
}

void StopAnimationsAndClear() {
  StopAnimations();
  ClearGraphicsScreen();
  ReinstallBgrt();
}

void TrackDrawnRect(bool on) {
  DrawnRect& drawn = State<DrawnRect>();
  if (on && !drawn.tracking) drawn = {};
  drawn.tracking = on;
}

Rect GetDrawnRect() { return State<DrawnRect>().area; }

bool LogoWasGif() { return State<DrawnRect>().has_gif; }

}  // namespace parlen
