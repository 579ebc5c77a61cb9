#include "board/board_view/hotspots.h"
#include "graphics/image_files.h"
#include "graphics/shapes.h"
#include "platform/hii_strings.h"
#include "platform/print.h"
#include "resources/string_ids.h"

namespace parlen {
namespace {

// A component of the board, told in up to three lines of its label.
class PartHotspot final : public Hotspot {
 public:
  using Hotspot::Hotspot;

  EFI_STATUS Probe() override {
    const std::u16string text = Label();
    size_t at = 0;
    for (auto& line : lines_) {
      at = text.find_first_not_of(u"\r\n", at);
      if (at == std::u16string::npos) break;
      const size_t end = std::min(text.find_first_of(u"\r\n", at), text.size());
      line = text.substr(at, std::min(end - at, kInfoLineLength));
      at = end;
    }
    return EFI_SUCCESS;
  }

  InfoLines Lines() override { return lines_; }

 private:
  InfoLines lines_;
};

// A region of the board that opens a zoomed page of it; the page closes with Esc or a click.
class AreaHotspot final : public Hotspot {
 public:
  using Hotspot::Hotspot;

  bool is_area() const override { return true; }

  EFI_STATUS Probe() override {
    if (row_.picture) page_picture_.image = LoadImageFromFv(*row_.picture);
    page_picture_.blend.key_transparent = false;
    const Rect board = view().board_rect();
    const Size size = page_picture_.image.size();
    page_picture_.position = {board.x + (board.width - size.width) / 2,
                              board.y + (board.height - size.height) / 2};
    view().SetPageOrigin(target(), page_picture_.position);
    return EFI_SUCCESS;
  }

  EFI_STATUS HandleAction(ActionRecord& action) override {
    const UiAction code = action.Code();
    if (page_ != 0) {
      if (!action.is_key() && !action.is_pointer()) return EFI_UNSUPPORTED;
      if (code != UiAction::kPointerPress && code != UiAction::kEscape) return EFI_UNSUPPORTED;
      page_ = 0;
      return EFI_SUCCESS;
    }
    const EFI_STATUS hit = Hotspot::HandleAction(action);
    if (hit == EFI_SUCCESS && highlighted() && action.is_pointer() &&
        code == UiAction::kPointerPress) {
      Open();
    }
    if (highlighted() && action.is_key() && code == UiAction::kSelect) {
      Open();
      return EFI_SUCCESS;
    }
    return hit;
  }

  EFI_STATUS Draw() override {
    if (page_ == 0) {
      if (highlighted()) {
        view().ShowInfoLines(
            {UnicodeSPrint(u"%s %s", Label(), GetOwnString(strings::kClickToEnlarge))});
      }
      DrawFrame();
      return EFI_SUCCESS;
    }
    if (view().text_only()) return EFI_SUCCESS;
    ShowShade();
    ShowLayerOnTop(page_picture_);
    return EFI_SUCCESS;
  }

 private:
  uint8_t target() const { return LocatorBits(row_.locator1, 0, 8); }

  void Open() override {
    SetHighlight(false);
    page_ = target();
  }

  // Darkens the board around the page.
  void ShowShade() {
    constexpr int kLeft = 97, kTop = 5, kWidthLess = 185, kHeightLess = 116;
    constexpr uint8_t kShadeAlpha = 153;
    if (shade_.image.empty()) {
      const Rect board = view().board_rect();
      const Rect area{board.x + kLeft, board.y + kTop, board.width - kWidthLess,
                      board.height - kHeightLess};
      auto pixels = Image::Allocate(area.size(), 0x050505);
      if (!pixels) return;
      shade_.image = std::move(*pixels);
      shade_.position = area.origin();
      shade_.blend = {.key_transparent = false, .global_alpha = kShadeAlpha};
    }
    ShowLayerOnTop(shade_);
  }

  Layer page_picture_;
  Layer shade_;
};

}  // namespace

std::unique_ptr<Hotspot> MakePartHotspot(const HotspotRow& row, HotspotView& view) {
  return std::make_unique<PartHotspot>(row, view);
}
std::unique_ptr<Hotspot> MakeAreaHotspot(const HotspotRow& row, HotspotView& view) {
  return std::make_unique<AreaHotspot>(row, view);
}

std::unique_ptr<Hotspot> MakeHotspot(const HotspotRow& row, HotspotView& view) {
  switch (row.kind) {
    case HotspotKind::kArea:
      return MakeAreaHotspot(row, view);
    case HotspotKind::kPart:
      return MakePartHotspot(row, view);
    case HotspotKind::kUsb:
      return MakeUsbHotspot(row, view);
    case HotspotKind::kDimm:
      return MakeDimmHotspot(row, view);
    case HotspotKind::kPcie:
      return MakePcieHotspot(row, view);
    case HotspotKind::kAudio:
      return MakeAudioHotspot(row, view);
    case HotspotKind::kCpu:
      return MakeCpuHotspot(row, view);
    case HotspotKind::kStorage:
      return MakeStorageHotspot(row, view);
    case HotspotKind::kSio:
      return MakeSioHotspot(row, view);
    case HotspotKind::kLan:
      return MakeLanHotspot(row, view);
  }
  return nullptr;
}

}  // namespace parlen
