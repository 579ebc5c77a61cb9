#include "graphics/text/edit_field.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "graphics/image_files.h"
#include "graphics/screen.h"
#include "graphics/shapes.h"
#include "graphics/text/font.h"
#include "graphics/text/formatted_text.h"
#include "graphics/text/text_image.h"

namespace parlen {
namespace {

constexpr Color kPlainFill = 0xE6E6E6;
constexpr Color kPlainFocusOutline = 0xFFD800;
constexpr Color kPlainCaret = 0x070603;
constexpr Color kEditedTextOnImage = 0xC8C8C8;

// Where the text went, which the caret follows.
struct TextPlace {
  int x;
  int drop;  // Below the middle of the field.
  Color caret_color;
  bool complete = true;  // The text could be rendered.
};

Point TextOrigin(Surface field, const TextImage& text, FontSize font, TextPlace place) {
  return {place.x,
          (field.height() - font.line_height()) / 2 + place.drop + font.height - text.ascent};
}

TextPlace DrawPlainField(Surface field, std::u16string_view text, const EditFieldStyle& style) {
  FillRect(field, field.bounds(), kPlainFill);
  const TextImage rendered =
      style.editing
          ? RenderTextOverColor(text, style.font, kPlainFill, kBlack)
          : RenderTextOverColor(text, style.font, kFocusedTextBackground, kFocusedTextColor);
  const TextPlace place{Layout().edit_box_text_x, 0, kPlainCaret, rendered.complete};
  CopyRectToBuffer(field, TextOrigin(field, rendered, style.font, place), rendered.image);
  // The outlines come last, to stay whole when the text is too long.
  DrawRect(field, field.bounds(), kBlack);
  if (style.focused) DrawRect(field, field.bounds().Inset(1), kPlainFocusOutline);
  return place;
}

Color TextColorOnImage(const EditFieldStyle& style) {
  if (style.attribute != 0) return kTextPalette[style.attribute % std::size(kTextPalette)];
  return style.editing ? kEditedTextOnImage : kFocusedTextColor;
}

// The value stays centred on the picture whether it is shown, marked or being typed, so that
// taking the focus does not move it.
TextPlace DrawImageField(Surface field, std::u16string_view text, const EditFieldStyle& style) {
  const LayoutMetrics& layout = Layout();
  TextPlace place{field.width() / 2, layout.edit_text_rise, kFocusedTextColor};
  if (text.empty()) return place;

  const TextImage rendered = RenderTextToImage(text, style.font, TextColorOnImage(style));
  place.complete = rendered.complete;
  place.x = CentredTextX(field.width(), text, style.font);
  if (!style.editing) {
    const Point corner{place.x, (field.height() - rendered.height()) / 2 + place.drop};
    FillRect(field, Rect::At(corner, rendered.image.size()).Inset(-layout.edit_highlight_margin),
             kFocusedTextBackground);
    place.caret_color = kWhite;
  }
  BlendRectToBuffer(field, TextOrigin(field, rendered, style.font, place), rendered.image);
  return place;
}

}  // namespace

EFI_STATUS DrawEditField(Rect rect, std::u16string_view text, const EditFieldStyle& style) {
  Image field = style.image_style ? CachedImage(Layout().edit_field_image).Clone() : Image();
  const bool plain = field.empty();
  if (plain) {
    std::optional<Image> pixels = AllocImageBuffer(rect.size());
    if (!pixels) return EFI_OUT_OF_RESOURCES;
    field = std::move(*pixels);
  }
  const TextPlace place = (plain ? DrawPlainField : DrawImageField)(field, text, style);
  if (!place.complete) return EFI_OUT_OF_RESOURCES;
  if (style.caret) {
    const int length = style.font.height - 2;
    const int x = place.x + GetTextWidth(text.substr(0, *style.caret), style.font);
    DrawVLine(field, {x, (field.height() - length) / 2 + place.drop}, length, place.caret_color);
  }
  AddOneShotLayer(rect.origin(), std::move(field));
  return EFI_SUCCESS;
}

int CentredTextX(int field_width, std::u16string_view text, FontSize font) {
  return (field_width - GetTextWidth(text, font)) / 2;
}

size_t CharIndexAtX(std::u16string_view text, FontSize font, int origin_x, int x) {
  if (x < origin_x) return text.size();
  const std::vector<int> offsets = MeasureChars(text, font);
  size_t index = 0;
  while (index < text.size() && x - origin_x > (offsets[index] + offsets[index + 1]) / 2) ++index;
  return index;
}

}  // namespace parlen
