/*
 * Builds small layers for lines, boxes, separators, icons, text and pictures. Most are painted
 * into a fresh image the size of their rectangle, which is then handed over to a one-shot layer.
 * When that image cannot be allocated, no layer is added and the caller gets EFI_OUT_OF_RESOURCES.
 */
#include "ui/simple_layers.h"

#include <algorithm>
#include <iterator>

#include "graphics/image_files.h"
#include "graphics/screen.h"
#include "graphics/shapes.h"
#include "graphics/text/formatted_text.h"
#include "platform/text.h"
#include "ui/text_tags.h"

namespace parlen {
namespace {

template <typename Painter>
EFI_STATUS AddPaintedLayer(Rect rect, const Painter& paint) {
  auto image = AllocImageBuffer(rect.size());
  if (!image) return EFI_OUT_OF_RESOURCES;
  // The painter works in the image's own coordinates, with the rectangle's corner at 0, 0.
  paint(*image);
  AddOneShotLayer(rect.origin(), std::move(*image));
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS AddLineLayer(Point from, Point to, Color color) {
  const Point corner{std::min(from.x, to.x), std::min(from.y, to.y)};
  // Both end points belong to the line, hence the + 1. From (10, 40) to (30, 20) the corner is
  // (10, 20) and the size 21 by 21, drawn from (0, 20) to (20, 0).
  const Size size{std::max(from.x, to.x) - corner.x + 1, std::max(from.y, to.y) - corner.y + 1};
  return AddPaintedLayer(Rect::At(corner, size),
                         [&](Image& image) { DrawLine(image, from - corner, to - corner, color); });
}

EFI_STATUS AddStyledBoxLayer(Rect rect, const BoxStyle& style) {
  return AddPaintedLayer(rect, [&](Image& image) { DrawBoxStyleIntoImage(image, style); });
}

EFI_STATUS AddSeparatorLayer(Rect row) {
  const auto& colors = Layout().separator_colors;
  const int height = static_cast<int>(colors.size());
  const Rect line{row.x, row.y + (row.height - height) / 2, row.width, height};
  return AddPaintedLayer(line, [&](Image& image) {
    image.per_pixel_alpha = true;
    for (int y = 0; y < height; ++y) {
      ClearSurface(image.surface().Crop({0, y, line.width, 1}), colors[y]);
    }
  });
}

void AddRowIconLayer(Point at, int row_height) {
  const Image& icon = CachedImage(Layout().row_icon);
  AddOneShotLayer({at.x, at.y + (row_height - icon.height()) / 2}, icon.Clone());
}

EFI_STATUS DrawTextWithAttribute(Point at, std::u16string_view text, FontSize font,
                                 uint8_t attribute) {
  // The low nibble is the text and the high one its background: 0x1F gives palette entries 15 and
  // 1.
  const int foreground = attribute & 0x0F;
  const int background = attribute >> 4;
  return DrawFormattedText(
      Rect::At(at, {}), text,
      {.font = font,
       .color = kTextPalette[foreground],
       .background = foreground == background ? kKeyColor : kTextPalette[background]});
}

EFI_STATUS AddFfsGuidImageLayer(Rect area, std::u16string_view text) {
  if (!text.starts_with(kPictureTag)) return EFI_UNSUPPORTED;
  const auto file = GuidAfterTag(text, kPictureTag);
  // A tag without a readable GUID still counts as handled, so it draws nothing and reports
  // success.
  if (!file) return EFI_SUCCESS;
  const Image picture = LoadImageFromFv(*file);
  // The picture starts at the area's corner and loses what sticks out: 200 by 50 in an area of 120
  // by 80 becomes 120 by 50.
  return AddPaintedLayer(area.Intersect(picture.bounds().Moved(area.origin())), [&](Image& image) {
    image.per_pixel_alpha = picture.per_pixel_alpha;
    CopyRectToBuffer(image, {}, picture);
  });
}

}  // namespace parlen
