// A vertical scroll bar. It shows the view that its owner feeds it and reports what the user does;
// the scrolling is the owner's.
#pragma once

#include <functional>

#include "ui/controls/button.h"
#include "ui/controls/scroll_model.h"

namespace parlen {

class ScrollBar final : public ControlBase {
 public:
  using Callback = std::function<void(const ScrollNotification&)>;

  explicit ScrollBar(Callback on_scroll);

  // The first and last visible unit of `total`, in rows, lines or pixels.
  void SetView(int first, int last, int total) { model_.SetView(first, last, total); }
  bool dragging() const { return model_.dragging(); }
  void EndDrag() { model_.EndDrag(); }
  // The pointer is on the thumb or drags it.
  bool thumb_hot() const { return thumb_hot_; }

  EFI_STATUS SetFocus(bool focus) override { return StoreFocusFlag(focus); }
  void SetPosition(Point position) override;
  void SetDimensions(Size size) override;
  EFI_STATUS Draw() override;
  EFI_STATUS HandleAction(ActionRecord& action) override;

 private:
  void PlaceParts();
  Rect TrackRect() const;
  Rect ThumbRect() const;
  void DrawHotThumb() const;

  Callback on_scroll_;
  ScrollModel model_;
  Button up_;
  Button down_;
  bool thumb_hot_ = false;
};

}  // namespace parlen
