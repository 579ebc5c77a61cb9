#include "ui/controls/scroll_bar.h"

#include "graphics/image_files.h"
#include "graphics/screen.h"
#include "resources/file_guids.h"

namespace parlen {
namespace {

// The caps of the hot thumb reach this far into it.
constexpr int kCapOverlap = 2;

// What stands in for missing pictures.
constexpr Size kPlainArrow{17, 17};
constexpr int kPlainThumbWidth = 9;
constexpr Color kPlainTrack = 0x2A2A2A;
constexpr Color kPlainThumb = 0x808080;
constexpr Color kPlainHotThumb = 0xFFD000;

// The part of `column` that a picture centred on it covers.
Rect Narrowed(Rect column, const Image& picture, int plain_width) {
  return column.Centred({picture.empty() ? plain_width : picture.width(), column.height});
}

void AddTiledLayer(Rect rect, const Image& tile, Color plain) {
  auto image = Image::Allocate(rect.size(), plain);
  if (!image) return;
  image->per_pixel_alpha = tile.per_pixel_alpha;
  for (int y = 0; y < rect.height && !tile.empty(); y += tile.height()) {
    CopyRectToBuffer(*image, {0, y}, tile);
  }
  AddOneShotLayer(rect.origin(), std::move(*image));
}

void SetUpArrow(Button& arrow, const ButtonImages& faces, ButtonGlyph glyph) {
  arrow.SetFaces(faces, kPlainArrow);
  arrow.SetFallbackGlyph(glyph);
  arrow.TakeDoubleClicks();
}

}  // namespace

ScrollBar::ScrollBar(Callback on_scroll) : on_scroll_(std::move(on_scroll)) {
  SetUpArrow(up_, {files::kScrollUp, files::kScrollUpHot}, ButtonGlyph::kUp);
  SetUpArrow(down_, {files::kScrollDown, files::kScrollDownHot}, ButtonGlyph::kDown);
  up_.SetCallback([this](ActionRecord&) { on_scroll_(model_.Notification(ScrollCode::kUpArrow)); });
  down_.SetCallback(
      [this](ActionRecord&) { on_scroll_(model_.Notification(ScrollCode::kDownArrow)); });
}

void ScrollBar::SetPosition(Point position) {
  ControlBase::SetPosition(position);
  PlaceParts();
}

void ScrollBar::SetDimensions(Size size) {
  ControlBase::SetDimensions(size);
  PlaceParts();
}

void ScrollBar::PlaceParts() {
  const int arrow_height = down_.rect().height;
  model_.SetTrackLength(rect().height - 2 * arrow_height);
  up_.SetPosition({rect().Centred(up_.rect().size()).x, rect().y});
  down_.SetPosition({rect().Centred(down_.rect().size()).x, rect().bottom() - arrow_height});
}

Rect ScrollBar::TrackRect() const {
  return {rect().x, rect().y + down_.rect().height, rect().width, model_.track_length()};
}

Rect ScrollBar::ThumbRect() const {
  const Rect rows{rect().x, TrackRect().y + model_.thumb_top(), rect().width,
                  model_.thumb_length()};
  return Narrowed(rows, CachedImage(files::kScrollThumb), kPlainThumbWidth);
}

EFI_STATUS ScrollBar::Draw() {
  up_.Draw();
  down_.Draw();
  const Image& track = CachedImage(files::kScrollTrack);
  AddTiledLayer(Narrowed(TrackRect(), track, kPlainThumbWidth), track, kPlainTrack);
  if (thumb_hot_) {
    DrawHotThumb();
  } else {
    AddTiledLayer(ThumbRect(), CachedImage(files::kScrollThumb), kPlainThumb);
  }
  return EFI_SUCCESS;
}

void ScrollBar::DrawHotThumb() const {
  const Image& tile = CachedImage(files::kScrollThumbHot);
  const Image& top_cap = CachedImage(files::kScrollThumbTop);
  Rect body = Narrowed(ThumbRect(), tile, ThumbRect().width);
  body.y += kCapOverlap;
  body.height -= 2 * kCapOverlap;
  AddOneShotLayer({body.x, body.y - top_cap.height()}, top_cap.Clone());
  AddTiledLayer(body, tile, kPlainHotThumb);
  AddOneShotLayer({body.x, body.bottom()}, CachedImage(files::kScrollThumbBottom).Clone());
}

EFI_STATUS ScrollBar::HandleAction(ActionRecord& action) {
  if (!Failed(up_.HandleAction(action)) || !Failed(down_.HandleAction(action))) return EFI_SUCCESS;
  thumb_hot_ = action.IsPointerIn(ThumbRect());
  if (!action.is_pointer()) return EFI_UNSUPPORTED;

  const UiAction code = action.Code();
  const int y = action.pointer.y - TrackRect().y;
  std::optional<ScrollNotification> notification;
  if (code == UiAction::kPointerDrag) {
    notification = model_.Drag(y, thumb_hot_);
    thumb_hot_ |= model_.dragging();
  } else {
    model_.EndDrag();
    if (code == UiAction::kPointerPress && action.IsPointerIn(rect())) {
      notification = model_.Click(y);
    }
  }
  if (!notification) return thumb_hot_ ? EFI_SUCCESS : EFI_UNSUPPORTED;
  on_scroll_(*notification);
  return EFI_SUCCESS;
}

}  // namespace parlen
