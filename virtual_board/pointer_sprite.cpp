#include "virtual_board/pointer_sprite.h"

#include <algorithm>
#include <string_view>

#include "uefi/console.h"
#include "uefi/services.h"

namespace parlen::virtual_board {
namespace {

constexpr uint32_t kTransparent = 0xFEFEFE;
constexpr uint32_t kOutline = 0x101418;
constexpr uint32_t kFill = 0xFFFFFF;

constexpr std::string_view kSmallArrow =
    "#           "
    "##          "
    "#.#         "
    "#..#        "
    "#...#       "
    "#....#      "
    "#.....#     "
    "#......#    "
    "#.......#   "
    "#........#  "
    "#.........# "
    "#..........#"
    "#......#####"
    "#...#..#    "
    "#..##..#    "
    "#.#  #..#   "
    "##   #..#   "
    "      #..#  "
    "       ##   ";

// Half as large again, for the large layout, as its rows and letters are.
constexpr std::string_view kLargeArrow =
    "#                 "
    "##                "
    "#.#               "
    "#..#              "
    "#...#             "
    "#....#            "
    "#.....#           "
    "#......#          "
    "#.......#         "
    "#........#        "
    "#.........#       "
    "#..........#      "
    "#...........#     "
    "#............#    "
    "#.............#   "
    "#..............#  "
    "#...............# "
    "#................#"
    "#...........######"
    "#......#....#     "
    "#.....##....#     "
    "#....#  #....#    "
    "#...#   #....#    "
    "#..#     #....#   "
    "#.#      #....#   "
    "##        #....#  "
    "          #....#  "
    "           #..#   "
    "           ###    ";

constexpr PointerSprite::Picture kSmall{kSmallArrow, 12, 19};
constexpr PointerSprite::Picture kLarge{kLargeArrow, 18, 29};
static_assert(kSmallArrow.size() == kSmall.width * kSmall.height);
static_assert(kLargeArrow.size() == kLarge.width * kLarge.height);
static_assert(kLargeArrow.size() <= PointerSprite::kMostPixels);
constexpr uint32_t kLargeCanvasWidth = 1920;

}  // namespace

PointerSprite::PointerSprite() { Draw(kSmall); }

void PointerSprite::Draw(const Picture& picture) {
  std::transform(picture.dots.begin(), picture.dots.end(), image_.begin(), [](char dot) {
    return dot == '#' ? kOutline : dot == '.' ? kFill : kTransparent;
  });
  width_ = picture.width;
  height_ = picture.height;
}

// Bounds are set as a screen starts, whose first composition draws the pointer afresh.
void PointerSprite::SetCanvasSize(Position size) {
  canvas_ = size;
  Draw(size.x >= kLargeCanvasWidth ? kLarge : kSmall);
  SetShown(shown_);
}

void PointerSprite::Bind(PointerBlock* block) {
  block_ = block;
  SetShown(false);
  if (!block) return;
  block->x = &position_.x;
  block->y = &position_.y;
  block->image = image_.data();
}

void PointerSprite::ShowAt(Position position) {
  if (!block_) return;
  Hide();
  position_ = position;
  SetShown(true);
  Paint();
}

void PointerSprite::Hide() {
  if (!shown_) return;
  SetShown(false);
  Paint();
}

PointerSprite::Offset PointerSprite::viewport() const {
  if (!block_ || !block_->viewport_x || !block_->viewport_y) return {};
  return {*block_->viewport_x, *block_->viewport_y};
}

// To the compositor, a hidden pointer is an empty picture.
void PointerSprite::SetShown(bool shown) {
  shown_ = shown;
  if (!block_) return;
  block_->image_width = shown ? width_ : 0;
  block_->image_height = shown ? height_ : 0;
}

void PointerSprite::Paint() const {
  auto* display = LocateProtocol<EFI_GRAPHICS_OUTPUT_PROTOCOL>();
  if (!display || !block_->shown_buffer) return;
  const auto& mode = *display->Mode->Info;
  const Offset view = viewport();
  const int64_t left = std::max<int64_t>(position_.x, view.x);
  const int64_t top = std::max<int64_t>(position_.y, view.y);
  const int64_t right =
      std::min<int64_t>({position_.x + width_, view.x + mode.HorizontalResolution, canvas_.x});
  const int64_t bottom =
      std::min<int64_t>({position_.y + height_, view.y + mode.VerticalResolution, canvas_.y});
  if (left >= right || top >= bottom) return;

  auto pixels = image_;
  for (int64_t y = top; y < bottom; ++y) {
    for (int64_t x = left; x < right; ++x) {
      uint32_t& pixel = pixels[(y - position_.y) * width_ + x - position_.x];
      if (!shown_ || pixel == kTransparent) pixel = block_->shown_buffer[y * canvas_.x + x];
    }
  }
  display->Blt(display, pixels.data(), EfiBltBufferToVideo, left - position_.x, top - position_.y,
               left - view.x, top - view.y, right - left, bottom - top, width_ * sizeof(uint32_t));
}

}  // namespace parlen::virtual_board
