// How a button looks, and the painting of it.
#pragma once

#include <optional>
#include <string>

#include "graphics/box_styles.h"
#include "graphics/surface.h"

namespace parlen {

// A style word is box_style flags and one of these; without any the picture is not drawn.
namespace button_style {
inline constexpr uint32_t kPictureLeft = 0x100000;
inline constexpr uint32_t kPictureRight = 0x200000;
inline constexpr uint32_t kPictureAbove = 0x400000;
inline constexpr uint32_t kPictureBelow = 0x800000;
inline constexpr uint32_t kPictureCentred = 0x1000000;
inline constexpr uint32_t kDefault = kPictureCentred | box_style::kRounded | box_style::kStepDown;
}  // namespace button_style

struct ButtonStyles {
  uint32_t normal = button_style::kDefault;
  uint32_t highlighted = button_style::kDefault | box_style::kInnerBorder;
  uint32_t pressed = button_style::kDefault;
  bool operator==(const ButtonStyles&) const = default;
};

struct ButtonPalette {
  Color outer_border = 0x3F3F3F;
  Color inner_border = 0xDBDB06;
  Color glyph = 0x3F3F3F;
  Color normal_text = 0xC8C8C8;
  Color highlighted_text = 0xF0F0F0;
  Color disabled_fill = 0x260003;
  Color highlighted_fill = 0x787A03;
  Color pressed_fill = 0x787A03;
  Color normal_fill = 0x4B4C02;
  bool operator==(const ButtonPalette&) const = default;
};

enum class ButtonGlyph : uint8_t { kNone, kDown, kUp, kLeft, kRight, kCross };

struct ButtonLook {
  std::u16string text;
  FontSize font;
  std::optional<Point> text_position;
  std::optional<Rect> text_area;  // Where the label is centred, when not at a position.
  Image picture;
  ButtonGlyph glyph = ButtonGlyph::kNone;  // Takes the picture's place.
  ButtonStyles styles;
  ButtonPalette palette;
  bool highlighted = false;
  bool pressed = false;
  bool disabled = false;
  bool blurred = false;
};

// The first generates a face and returns its style word; the second finishes either kind of face.
uint32_t PaintButtonBox(Surface button, const ButtonLook& look);
void PaintButtonContent(Surface button, const ButtonLook& look, uint32_t style, bool generated);

}  // namespace parlen
