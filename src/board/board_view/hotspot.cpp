/*
 * Turns pointer moves into highlight changes and draws the hotspot to match: the picture while
 * something is present, the info lines and the frame while it is highlighted. In a text-only view
 * the picture and the frame are skipped, but the info lines still go out. PollDue thins the ticks
 * for derived classes.
 */
#include "board/board_view/hotspot.h"

#include "graphics/box_styles.h"
#include "graphics/image_files.h"
#include "platform/hii_strings.h"

namespace parlen {
namespace {

constexpr uint8_t kPollTicks = 8;
constexpr BoxStyle kFrame{.flags = box_style::kRectangle | box_style::kInnerBorder,
                          .border = 0xFA0A0A,
                          .inner_border = 0x4A47FF};

}  // namespace

std::u16string Hotspot::Label() const { return GetOwnString(row_.label); }

EFI_STATUS Hotspot::Draw() {
  InfoLines lines = Lines();
  if (present()) ShowPicture();
  if (highlighted()) view_.ShowInfoLines(lines);
  DrawFrame();
  return EFI_SUCCESS;
}

EFI_STATUS Hotspot::HandleAction(ActionRecord& action) {
  if (!action.is_pointer()) return EFI_UNSUPPORTED;
  const bool inside = action.IsPointerIn(rect());
  if (inside == highlighted()) return inside ? EFI_SUCCESS : EFI_UNSUPPORTED;
  SetHighlight(inside);
  return EFI_SUCCESS;
}

bool Hotspot::PollDue(const ActionRecord& action) {
  // The tick test comes first, so other actions leave the countdown alone. With the countdown at
  // 1, as PollNow sets it, the next tick reaches 0 and is due.
  if (!action.is_tick() || --poll_countdown_ != 0) return false;
  poll_countdown_ = kPollTicks;
  return true;
}

void Hotspot::DrawFrame() {
  if (view_.text_only() || !highlighted()) return;
  auto frame = AllocImageBuffer(rect().size());
  if (!frame) return;
  DrawBoxStyleIntoImage(*frame, kFrame);
  AddOneShotLayer(rect().origin(), std::move(*frame));
}

void Hotspot::ShowPicture() {
  const auto file = picture();
  if (view_.text_only() || !file) return;
  // Loaded on first use and kept; the position is set anew on each draw.
  if (picture_.image.empty()) {
    picture_.image = LoadImageFromFv(*file);
    picture_.blend.key_transparent = false;
  }
  picture_.position = rect().origin();
  ShowLayerOnTop(picture_);
}

}  // namespace parlen
