#include "post/boot_picker.h"

#include <algorithm>

#include "graphics/console/text_screen.h"
#include "graphics/image_files.h"
#include "graphics/screen.h"
#include "graphics/text/font.h"
#include "graphics/text/text_block.h"
#include "platform/hii_strings.h"
#include "platform/print.h"
#include "post/post_images.h"
#include "resources/file_guids.h"
#include "resources/string_ids.h"
#include "uefi/console.h"
#include "uefi/services.h"
#include "ui/modal_loop.h"

namespace parlen {
namespace {

constexpr Color kBackdrop = 0x1D1D1D;
constexpr Color kTextColor = 0xF5F5F5;
constexpr FontSize kFont{18, 18};
constexpr Rect kTitleArea{70, 135, 500, 50};
constexpr Size kTileSize{197, 226};
constexpr int kTileTop = 250;
constexpr int kMaxVisibleTiles = 4;
constexpr int kMinArrowRoom = 100;
constexpr int kNamesTop = 486;
constexpr int kNamesHeight = 50;
constexpr Rect kCountdownArea{610, 680, 414, 35};
constexpr int kTicksPerSecond = 10;
constexpr int kFadeSteps = 10;

const EFI_GUID& IconOf(BootSlotKeyType type) {
  switch (type) {
    case BootSlotKeyType::kUsbSerial:
      return files::kPickerUsb;
    case BootSlotKeyType::kOpticalDrive:
      return files::kPickerDisc;
    case BootSlotKeyType::kDevicePath:
      return files::kPickerLoader;
    default:
      return files::kPickerDisk;
  }
}

void DrawText(Rect area, std::u16string_view text, uint32_t flags = 0) {
  AddTextLayerEllipsis(area, text,
                       {.font = kFont,
                        .color = kTextColor,
                        .flags = flags | text_block::kTop | text_block::kEllipsis});
}

// Under the pointer an arrow shows its pressed face, which a click dims for a moment.
struct Arrow {
  EFI_GUID face;
  EFI_GUID pressed_face;
  int step;
  int fade_ticks;

  bool hovered = false;
  int fade_left = 0;
  std::optional<uint8_t> alpha = std::nullopt;

  void ShowFade() { alpha = (kFadeSteps - fade_left) * kOpaque / kFadeSteps; }
};

class BootPicker final : public ObjectBase {
 public:
  explicit BootPicker(const PickerOffer& offer)
      : tiles_(offer.tiles),
        result_(offer.preselected),
        has_countdown_(offer.seconds > 0),
        counting_(has_countdown_),
        ticks_left_(offer.seconds * kTicksPerSecond) {
    MoveTo(result_);
  }

  int result() const { return result_; }

  EFI_STATUS Draw() override {
    ShowLayer(Screen().background_layer);
    AddOneShotLayer(TileRect(current_).origin(), CachedImage(files::kPickerHighlight).Clone());
    for (int tile = first_; tile < first_ + visible(); ++tile) {
      const Rect area = TileRect(tile);
      AddOneShotLayer(area.origin(), CachedImage(IconOf(tiles_[tile].key_type)).Clone());
      DrawText({area.x, kNamesTop, area.width, kNamesHeight}, tiles_[tile].name,
               text_block::kCentre);
    }
    DrawText(kTitleArea, GetOwnString(strings::kSelectBootDrive));
    if (first_ > 0) DrawArrow(arrows_.front());
    if (first_ + visible() < count()) DrawArrow(arrows_.back());
    if (has_countdown_) DrawCountdown();
    return EFI_SUCCESS;
  }

  EFI_STATUS HandleAction(ActionRecord& action) override {
    if (action.is_tick()) return HandleTick(static_cast<int>(action.ticks));
    const UiAction code = action.Code();
    if (code == UiAction::kEscape) return EFI_ABORTED;
    const EFI_STATUS status = action.is_key() ? HandleKey(code) : HandlePointer(action);
    if (status != EFI_UNSUPPORTED) counting_ = false;
    return status;
  }

 private:
  int count() const { return static_cast<int>(tiles_.size()); }
  // A small mode shows only a part of the canvas, and the keyboard cannot pan: keep to that part.
  int visible() const {
    const int fitting = (Screen().viewport().width - 2 * kMinArrowRoom) / kTileSize.width;
    return std::min(count(), std::clamp(fitting, 1, kMaxVisibleTiles));
  }
  int margin() const { return (Screen().viewport().width - visible() * kTileSize.width) / 2; }
  int seconds_left() const { return (ticks_left_ + kTicksPerSecond - 1) / kTicksPerSecond; }

  Rect TileRect(int tile) const {
    return Rect::At({margin() + (tile - first_) * kTileSize.width, kTileTop}, kTileSize);
  }

  Rect ArrowRect(const Arrow& arrow) const {
    const Size size = CachedImage(arrow.face).size();
    const int left = arrow.step < 0 ? 0 : margin() + visible() * kTileSize.width;
    return Rect::At({left + (margin() - size.width) / 2, kTileTop + kTileSize.height - size.height},
                    size);
  }

  void DrawArrow(const Arrow& arrow) const {
    AddOneShotLayer(ArrowRect(arrow).origin(),
                    CachedImage(arrow.hovered ? arrow.pressed_face : arrow.face).Clone(),
                    {.global_alpha = arrow.hovered ? arrow.alpha : std::nullopt});
  }

  void DrawCountdown() const {
    const Size mode = Screen().viewport().size();
    const int x = std::min(kCountdownArea.x, mode.width - kCountdownArea.width);
    const int y = std::min(kCountdownArea.y, mode.height - kCountdownArea.height);
    DrawText({x, y, mode.width - x, kCountdownArea.height},
             ticks_left_ > 0
                 ? UnicodeSPrint(GetOwnString(strings::kBootAfterSeconds), seconds_left())
                 : GetOwnString(strings::kBootNow));
  }

  void MoveTo(int tile) {
    current_ = std::clamp(tile, 0, count() - 1);
    first_ = std::clamp(first_, current_ - visible() + 1, current_);
  }

  EFI_STATUS Choose() {
    result_ = current_;
    return EFI_ABORTED;
  }

  EFI_STATUS HandleTick(int ticks) {
    if (counting_) {
      if (ticks_left_ == 0) return EFI_ABORTED;
      const int shown = seconds_left();
      ticks_left_ = std::max(ticks_left_ - ticks, 0);
      if (seconds_left() != shown) return EFI_SUCCESS;
    }
    for (Arrow& arrow : arrows_) {
      if (arrow.fade_left == 0) continue;
      arrow.ShowFade();
      --arrow.fade_left;
      return EFI_SUCCESS;
    }
    return EFI_UNSUPPORTED;
  }

  EFI_STATUS HandleKey(UiAction code) {
    if (code == UiAction::kSelect) return Choose();
    if (code == UiAction::kLeft) MoveTo(current_ - 1);
    if (code == UiAction::kRight) MoveTo(current_ + 1);
    if (code == UiAction::kHome) MoveTo(0);
    if (code == UiAction::kEnd) MoveTo(count() - 1);
    return EFI_SUCCESS;
  }

  // True when the pointer is on the arrow, or has just left it.
  bool TrackArrow(Arrow& arrow, const ActionRecord& action) {
    const bool was_hovered = std::exchange(arrow.hovered, action.IsPointerIn(ArrowRect(arrow)));
    arrow.alpha.reset();
    if (arrow.hovered && action.Code() == UiAction::kPointerPress) {
      arrow.fade_left = arrow.fade_ticks;
      arrow.ShowFade();
      MoveTo(current_ + arrow.step);
    }
    return was_hovered || arrow.hovered;
  }

  EFI_STATUS HandlePointer(const ActionRecord& action) {
    bool consumed = false;
    if (count() > visible()) {
      for (Arrow& arrow : arrows_) consumed |= TrackArrow(arrow, action);
    }
    for (int tile = first_; tile < first_ + visible(); ++tile) {
      if (!action.IsPointerIn(TileRect(tile))) continue;
      current_ = tile;
      return action.Code() == UiAction::kPointerPress ? Choose() : EFI_SUCCESS;
    }
    return consumed ? EFI_SUCCESS : EFI_UNSUPPORTED;
  }

  const std::vector<PickerTile>& tiles_;
  int result_;
  int current_ = 0;
  int first_ = 0;
  const bool has_countdown_;
  bool counting_;
  int ticks_left_;
  std::array<Arrow, 2> arrows_{{{files::kPickerLeft, files::kPickerLeftPressed, -1, 5},
                                {files::kPickerRight, files::kPickerRightPressed, 1, 3}}};
};

EFI_STATUS CreatePickerBackground() {
  Layer& background = Screen().background_layer;
  if (const EFI_STATUS status = background.Allocate(Screen().bounds()); Failed(status))
    return status;
  background.blend.key_transparent = false;
  ClearSurface(background.image, kBackdrop);
  const Image banner = LoadImageFromFv(files::kPickerBackground);
  BlitAlphaImage(background.image, {}, banner, banner.per_pixel_alpha, {.key_transparent = false});
  return EFI_SUCCESS;
}

EFI_STATUS SetupPickerScreen() {
  SetTextScreenSize(kFullTextSize);
  StopAnimationsAndClear();
  if (auto* output = SystemTable().ConOut) output->Reset(output, false);
  SetTextMode();
  ClearScreen(kNormalText);
  if (const EFI_STATUS status = CreateScreenContext(); Failed(status)) return status;
  LoadFonts();  // Without them there are no names, but the tiles still work.
  return CreatePickerBackground();
}

}  // namespace

std::optional<int> RunBootPicker(const PickerOffer& offer) {
  if (offer.tiles.empty()) return std::nullopt;
  std::optional<int> result;
  if (!Failed(SetupPickerScreen())) {
    StartMouse();
    BootPicker picker(offer);
    RunModalLoop(picker, [] { return false; });
    result = picker.result();
    StopMouse();
  }
  FreeScreenContext();
  FreeFonts();
  StopAnimationsAndClear();
  return result;
}

}  // namespace parlen
