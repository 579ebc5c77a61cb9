/*
 * Paints a button in two steps that share one style word. PaintButtonBox picks flags, fill and
 * gradient by state, draws the box and returns the flags it used. PaintButtonContent then adds the
 * glyph or picture and the label, where Place puts them according to those flags. For a face that
 * is a picture only the second step runs, so the caller must supply the style word. Blurring and
 * the disabled look belong to the second step and thus apply to both kinds of face.
 */
#include "ui/controls/button_look.h"

#include "graphics/blend.h"
#include "graphics/effects.h"
#include "graphics/screen.h"
#include "graphics/shapes.h"
#include "graphics/text/formatted_text.h"
#include "graphics/text/text_image.h"

namespace parlen {
namespace {

using namespace button_style;

constexpr Size kSoftBlur{3, 3};
constexpr int kNarrowButtonWidth = 24;
constexpr int kTallButtonHeight = 38;
constexpr Color kSteepGradient = 0x040404;
constexpr Color kPressedGradient = 0x030303;
constexpr Color kGentleGradient = 0x020202;
constexpr Color kAlmostWhite = 0xFDFDFD;
// The corners of the arrows run from 0 to 6 along the side and from 0 to 3 in depth, so both sizes
// must change together with them.
constexpr int kGlyphSide = 7;
constexpr int kGlyphDepth = 4;

Image MakeTriangle(Size size, Point a, Point b, Point c, Color color) {
  Image image = AllocImageBuffer(size).value_or(Image());
  DrawTriangle(image, a, b, c, color);
  // The fill starts at the centroid, which lies inside the triangle: for the down arrow (0+6+3)/3
  // = 3 and (0+0+3)/3 = 1.
  FloodFill4(image, {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3}, color, color);
  return image;
}

Image MakeGlyph(ButtonGlyph glyph, Color color) {
  constexpr Size kWide{kGlyphSide, kGlyphDepth};
  constexpr Size kTall{kGlyphDepth, kGlyphSide};
  switch (glyph) {
    case ButtonGlyph::kDown:
      return MakeTriangle(kWide, {0, 0}, {6, 0}, {3, 3}, color);
    case ButtonGlyph::kUp:
      return MakeTriangle(kWide, {3, 0}, {0, 3}, {6, 3}, color);
    case ButtonGlyph::kLeft:
      return MakeTriangle(kTall, {0, 3}, {3, 0}, {3, 6}, color);
    case ButtonGlyph::kRight:
      return MakeTriangle(kTall, {0, 0}, {3, 3}, {0, 6}, color);
    case ButtonGlyph::kCross: {
      Image cross = AllocImageBuffer({kGlyphSide, kGlyphSide}).value_or(Image());
      DrawCrossMark(cross, color);
      return cross;
    }
    case ButtonGlyph::kNone:
      break;
  }
  return {};
}

// Of a text with colour escapes only the first run shows.
TextImage RenderLabel(const ButtonLook& look, bool key_transparent) {
  const auto render = [&](std::u16string_view text, Color color) {
    // The soft edges of white letters pass through the key colour, and would be holes.
    if (key_transparent && color == kWhite) color = kAlmostWhite;
    return RenderTextToImage(text, look.font, color);
  };
  // Only the highlight changes the colour of the label; a pressed or disabled button keeps the
  // normal one.
  const Color color = look.highlighted ? look.palette.highlighted_text : look.palette.normal_text;
  const auto segments = SplitColorSegments(look.text, look.font, color);
  // Without a split the whole text is drawn in the colour of the state. A split run brings its own
  // colour, and an empty list gives an empty label.
  if (!segments) return render(look.text, color);
  return segments->empty() ? TextImage{} : render(segments->front().text, segments->front().color);
}

struct Placement {
  std::optional<Point> picture;
  Point label;
};

// A label is centred on what stands above its baseline, so that labels side by side share one
// baseline whether or not their letters reach below it.
Placement Place(Size button, Size picture, const TextImage& text, uint32_t style,
                std::optional<Point> text_position, std::optional<Rect> text_area) {
  const int inset_x = Layout().value_text_inset / 2;
  const int inset_y = Layout().button_icon_inset_y;
  const Size label = text.image.size();
  const Point picture_centred = Rect::At({}, button).Centred(picture).origin();
  const Rect room = text_area.value_or(Rect::At({}, button));
  // With a room 30 high, an ascent of 12 and a label 16 high, y is (30 - 12) / 2 = 9, not 7.
  const Point label_centred{
      room.x + (room.width - label.width) / 2,
      room.y + (room.height - (text.ascent > 0 ? text.ascent : label.height)) / 2};
  // Negative when label and picture together are wider than the button.
  const int spare = button.width - label.width - picture.width;
  const int lowest_label = button.height - inset_y / 2 - label.height;
  // The flags are tested in this order, so the first one set wins. With a button 100 wide, a
  // picture of 16, a label of 40 and an inset of 4, spare is 44: the picture starts at 4 and the
  // label at 22 + 4 + 16 = 42.
  if (style & kPictureLeft) {
    return {Point{inset_x, picture_centred.y},
            {spare / 2 + inset_x + picture.width, label_centred.y}};
  }
  // With the same numbers the picture starts at 100 - 4 - 16 = 80, and the label at (44 - 4) / 2 =
  // 20, the middle of what is left.
  if (style & kPictureRight) {
    return {Point{button.width - inset_x - picture.width, picture_centred.y},
            {(spare - inset_x) / 2, label_centred.y}};
  }
  // The picture stands directly on the label. With a height of 60, an inset of 8, a label of 16
  // and a picture of 24, the label starts at 60 - 4 - 16 = 40 and the picture at 16.
  if (style & kPictureAbove) {
    return {Point{picture_centred.x, lowest_label - picture.height},
            {label_centred.x, lowest_label}};
  }
  if (style & kPictureBelow) {
    return {Point{picture_centred.x, button.height - inset_y - picture.height},
            {label_centred.x, lowest_label - picture.height}};
  }
  // Only here does a fixed text position count; the four sides above ignore it. Without the
  // centred flag the picture is left out, but the label is still drawn.
  return {style & kPictureCentred ? std::optional(picture_centred) : std::nullopt,
          text_position.value_or(label_centred)};
}

}  // namespace

uint32_t PaintButtonBox(Surface button, const ButtonLook& look) {
  BoxStyle box{.flags = look.styles.normal,
               .border = look.palette.outer_border,
               .inner_border = look.palette.inner_border,
               .fill = look.palette.normal_fill,
               .gradient_step = kSteepGradient,
               .radius = button.width() <= kNarrowButtonWidth ? 1 : 3};
  // Disabled goes before highlighted, and highlighted before pressed. A disabled box keeps the
  // normal flags and the steep gradient, and only its fill differs.
  if (look.disabled) {
    box.fill = look.palette.disabled_fill;
  } else if (look.highlighted) {
    box.flags = look.styles.highlighted;
    box.fill = look.palette.highlighted_fill;
    if (button.height() >= kTallButtonHeight) box.gradient_step = kGentleGradient;
  } else if (look.pressed) {
    box.flags = look.styles.pressed;
    box.fill = look.palette.pressed_fill;
    box.gradient_step = kPressedGradient;
  }
  // Opaque, because softening takes a pixel without alpha for a transparent one.
  ClearSurface(button, WithAlpha(kKeyColor, kOpaque));
  // Pixels that the box leaves alone, such as those outside rounded corners, keep the key colour.
  DrawBoxStyleIntoImage(button, box);
  return box.flags;
}

void PaintButtonContent(Surface button, const ButtonLook& look, uint32_t style, bool generated) {
  // Blurred before the content is painted, so that label and picture stay sharp.
  if (look.blurred) BoxBlur(button, kSoftBlur);

  const Image glyph = MakeGlyph(look.glyph, look.palette.glyph);
  // A glyph that is kNone, or whose image could not be allocated, is empty and leaves the place to
  // the picture.
  const Image& picture = glyph.empty() ? look.picture : glyph;
  const TextImage label = RenderLabel(look, generated);
  const Placement at =
      Place(button.size(), picture.size(), label, style, look.text_position, look.text_area);
  if (at.picture) BlitAlphaImage(button, *at.picture, picture, picture.per_pixel_alpha);
  BlendRectToBuffer(button, at.label, label.image);

  // The disabled look comes last because it softens the finished button, label included.
  if (!look.disabled) return;
  if (generated && (style & box_style::kRounded)) {
    SoftenImageEdges(button);
  } else {
    BoxBlur(button, kSoftBlur);
  }
}

}  // namespace parlen
