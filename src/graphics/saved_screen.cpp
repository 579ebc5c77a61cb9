#include "graphics/saved_screen.h"

#include "graphics/pointer.h"
#include "graphics/screen.h"
#include "platform/display.h"

namespace parlen {
namespace {

EFI_STATUS Transfer(Image& image, EFI_GRAPHICS_OUTPUT_BLT_OPERATION direction) {
  if (image.empty() || image.size() != GraphicsModeSize()) return EFI_UNSUPPORTED;
  EFI_GRAPHICS_OUTPUT_PROTOCOL* output = GraphicsOutput();
  auto* pixels = reinterpret_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(image.surface().pixels());
  HideMouse();
  const EFI_STATUS status =
      output->Blt(output, pixels, direction, 0, 0, 0, 0, image.width(), image.height(), 0);
  RefreshMouse();
  return status;
}

}  // namespace

SavedScreen SavedScreen::Capture() {
  SavedScreen saved;
  auto image = Image::Allocate(GraphicsModeSize().value_or(Size{}), kBlack);
  if (image && !Failed(Transfer(*image, EfiBltVideoToBltBuffer))) saved.pixels_ = std::move(*image);
  return saved;
}

void SavedScreen::Restore() { Transfer(pixels_, EfiBltBufferToVideo); }

}  // namespace parlen
