#include "graphics/saved_screen.h"

#include "graphics/pointer.h"
#include "graphics/screen.h"
#include "platform/display.h"

namespace parlen {

Image ReadScreenArea(Rect area) {
  auto* const output = GraphicsOutput();
  auto copy = Image::Allocate(area.size(), kBlack);
  if (!output || !copy || copy->empty() ||
      Failed(output->Blt(output, copy->surface().pixels(), EfiBltVideoToBltBuffer, area.x, area.y,
                         0, 0, area.width, area.height, 0))) {
    return {};
  }
  return std::move(*copy);
}

SavedScreen SavedScreen::Capture() {
  if (!GraphicsOutput()) LocateGop();
  SavedScreen saved;
  HideMouse();
  saved.pixels_ = ReadScreenArea(Rect::At({}, GraphicsModeSize().value_or(Size{})));
  RefreshMouse();
  return saved;
}

void SavedScreen::Restore() const {
  if (empty()) return;
  HideMouse();
  const Resolution size = {static_cast<uint32_t>(pixels_.width()),
                           static_cast<uint32_t>(pixels_.height())};
  if (GetGopResolution() == size || !Failed(SetGopModeExact(size))) {
    GraphicsOutput()->Blt(GraphicsOutput(), const_cast<Color*>(pixels_.surface().pixels()),
                          EfiBltBufferToVideo, 0, 0, 0, 0, size.width, size.height, 0);
  }
  RefreshMouse();
}

}  // namespace parlen
