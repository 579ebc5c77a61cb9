/*
 * Stacks layers in a doubly linked list threaded through the layers themselves, and blends the
 * pending ones into a canvas from the bottom up. The free functions reach the list through
 * Screen() and list nothing when no screen is live. Drawing and settling are separate steps:
 * Compose leaves `pending` set, and Retire clears it or frees a one-shot layer.
 */
#include "graphics/layer.h"

#include <utility>

#include "graphics/screen.h"
#include "platform/events.h"

namespace parlen {

Layer::Layer(Point at, Image pixels, BlendOptions options)
    : position(at), image(std::move(pixels)), blend(options) {}

void Layer::Unlink() {
  if (list_) list_->Remove(*this);
}

void Layer::Reset() {
  Unlink();
  position = {};
  image = {};
  blend = {};
  pending = true;
  takes_snapshot_ = false;
}

EFI_STATUS Layer::Allocate(Rect area) {
  image = {};  // The old pixels go first; they may be as large as the canvas.
  position = area.origin();
  auto pixels = AllocImageBuffer(area.size());
  if (!pixels) return EFI_OUT_OF_RESOURCES;
  image = std::move(*pixels);
  return EFI_SUCCESS;
}

EFI_STATUS Layer::AllocateSnapshot(Rect area) {
  takes_snapshot_ = true;
  blend = {.key_transparent = false};
  return Allocate(area);
}

// Timer notifications draw too, so none may run while the links are half changed.
void DisplayList::Append(Layer& layer) {
  const RaisedPriority priority(TPL_NOTIFY);
  // Unlinking comes before `top_` is read: if the layer is itself the top, `below_` would
  // otherwise point back at it. It also keeps a relisted layer from being counted twice.
  layer.Unlink();
  layer.list_ = this;
  layer.below_ = top_;
  (top_ ? top_->above_ : bottom_) = &layer;
  top_ = &layer;
  ++size_;
}

void DisplayList::Remove(Layer& layer) {
  const RaisedPriority priority(TPL_NOTIFY);
  (layer.below_ ? layer.below_->above_ : bottom_) = layer.above_;
  (layer.above_ ? layer.above_->below_ : top_) = layer.below_;
  layer.list_ = nullptr;
  layer.above_ = layer.below_ = nullptr;
  --size_;
}

void DisplayList::Adopt(LayerPtr layer) {
  layer->one_shot_ = true;
  layer->pending = true;
  Append(*layer.release());
}

void DisplayList::Clear() {
  for (Layer* next = top_; next;) {
    // The step down is taken first, because Remove nulls `below_` and the layer may then be freed.
    Layer* const layer = std::exchange(next, next->below_);
    Remove(*layer);
    if (layer->one_shot_) delete layer;
  }
}

void DisplayList::Compose(Surface canvas) {
  for (Layer* layer = bottom_; layer; layer = layer->above_) {
    if (!layer->pending) continue;
    // The copy takes in the pending layers beneath, which this pass has already blended, and none
    // of those above.
    if (std::exchange(layer->takes_snapshot_, false)) {
      CopyRectFromBuffer(canvas, layer->position, layer->image);
    } else {
      BlitAlphaImage(canvas, layer->position, layer->image, layer->image.per_pixel_alpha,
                     layer->blend);
    }
  }
}

void DisplayList::Retire(Layer& layer) {
  layer.pending = false;
  // Deleting unlinks the layer through its destructor, so a caller walking the list must fetch the
  // neighbour before this call.
  if (layer.one_shot_) delete &layer;
}

void MoveLayerToTop(Layer& layer) {
  if (Screen().live()) Screen().layers.Append(layer);
}

void AddLayer(Layer& layer) {
  if (!layer.listed()) MoveLayerToTop(layer);
}

void ShowLayer(Layer& layer) {
  layer.pending = true;
  AddLayer(layer);
}

void ShowLayerOnTop(Layer& layer) {
  layer.pending = true;
  MoveLayerToTop(layer);
}

EFI_STATUS CreateLayerAt(Layer& layer, Rect area) {
  // Off the list first, so a failed allocation cannot leave an emptied layer listed.
  layer.Unlink();
  const EFI_STATUS status = layer.Allocate(area);
  if (status == EFI_SUCCESS) ShowLayerOnTop(layer);
  return status;
}

void AddOneShotLayer(LayerPtr layer) {
  if (layer && Screen().live()) Screen().layers.Adopt(std::move(layer));
}

void AddOneShotLayer(Point at, Image image, BlendOptions options) {
  AddOneShotLayer(std::make_unique<Layer>(at, std::move(image), options));
}

LayerPtr SaveScreenRect(Rect area) {
  const Image& shown = Screen().shown;
  // After clipping, the saved layer may be smaller than asked for and start at another corner.
  area = area.Intersect(shown.bounds());
  auto pixels = Image::Allocate(area.size(), 0);
  if (!pixels) return nullptr;
  CopyRectFromBuffer(shown, area.origin(), *pixels);
  return std::make_unique<Layer>(area.origin(), std::move(*pixels),
                                 BlendOptions{.key_transparent = false});
}

}  // namespace parlen
