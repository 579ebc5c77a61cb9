// Layers, and the display list that stacks them. The screen is never composed from scratch: a
// layer is blended over what is there when it is pending, and stays visible until covered.
//
// A lasting layer is a member of whoever draws it:
//
//   if (layer_.image.empty()) layer_.image = LoadImageFromFv(file);
//   layer_.position = {x, y};
//   ShowLayer(layer_);
//
// A one-shot layer is given away, and is freed by the compose that shows it:
//
//   AddOneShotLayer({x, y}, LoadImageFromFv(file));
#pragma once

#include <cstddef>
#include <memory>

#include "graphics/blend.h"
#include "graphics/surface.h"
#include "uefi/types.h"

namespace parlen {

class DisplayList;

// Leaves the display list when destroyed, and is harmless if it outlives the screen.
class Layer {
 public:
  Layer() = default;
  Layer(Point at, Image pixels, BlendOptions options = {});
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;
  ~Layer() { Unlink(); }

  Rect rect() const { return Rect::At(position, image.size()); }
  bool listed() const { return list_ != nullptr; }

  void Unlink();
  // Back to a new layer's state: unlisted and without pixels.
  void Reset();

  // Gives the layer this place and size, and transparent pixels.
  EFI_STATUS Allocate(Rect area);
  // Makes this a restore layer: its first compose draws nothing and keeps what lies beneath it,
  // and every later one paints that back.
  EFI_STATUS AllocateSnapshot(Rect area);

  Point position;
  Image image;
  BlendOptions blend;
  // The next compose draws the layer, if it is listed, and clears this.
  bool pending = true;

 private:
  friend class DisplayList;

  DisplayList* list_ = nullptr;
  Layer* above_ = nullptr;
  Layer* below_ = nullptr;
  bool one_shot_ = false;
  bool takes_snapshot_ = false;
};

using LayerPtr = std::unique_ptr<Layer>;

// The layers of the screen, bottom first. It owns the one-shot layers only.
class DisplayList {
 public:
  DisplayList() = default;
  DisplayList(const DisplayList&) = delete;
  DisplayList& operator=(const DisplayList&) = delete;
  ~DisplayList() { Clear(); }

  size_t size() const { return size_; }
  Layer* bottom() const { return bottom_; }
  Layer* top() const { return top_; }
  static Layer* Above(const Layer& layer) { return layer.above_; }
  static Layer* Below(const Layer& layer) { return layer.below_; }

  void Append(Layer& layer);
  void Adopt(LayerPtr layer);
  void Remove(Layer& layer);
  void Clear();

  // Blends the pending layers into `canvas`.
  void Compose(Surface canvas);
  // A pending layer has reached the screen: frees it if it is one-shot, else lets it rest.
  void Retire(Layer& layer);

 private:
  Layer* bottom_ = nullptr;
  Layer* top_ = nullptr;
  size_t size_ = 0;
};

// Without a screen context none of the following lists anything.

// Puts a lasting layer on top of the screen's layers, whether or not it is listed already.
void MoveLayerToTop(Layer& layer);
// Lists a lasting layer on top, unless it has its place already.
void AddLayer(Layer& layer);
// AddLayer, and marks it pending.
void ShowLayer(Layer& layer);
// MoveLayerToTop, and marks it pending.
void ShowLayerOnTop(Layer& layer);
// A drawing surface of a tool screen: transparent pixels at `area`, on top of every layer present.
// Left unlisted when memory is short.
EFI_STATUS CreateLayerAt(Layer& layer, Rect area);

// Lists a layer on top until the next compose has shown it. Null is ignored.
void AddOneShotLayer(LayerPtr layer);
void AddOneShotLayer(Point at, Image image, BlendOptions options = {});

// An unlisted opaque copy of what the screen shows there; AddOneShotLayer puts it back. Null when
// memory is short.
LayerPtr SaveScreenRect(Rect area);

}  // namespace parlen
