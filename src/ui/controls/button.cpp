/*
 * Keeps a button's finished pixels in a layer and repaints them only when they are out of date.
 * Setters and focus changes clear picture_is_current_; the next Draw then lets Render choose a
 * face, copy or generate it, and paint the label and picture over it. HandleAction turns pointer
 * movement into the highlight, and a click or Enter into a call of the callback. A face named by a
 * GUID goes before an image that the caller handed over.
 */
#include "ui/controls/button.h"

#include "graphics/image_files.h"
#include "graphics/screen.h"

namespace parlen {

Button::Button() { look_.font = Screen().font; }

void Button::SetFaces(const ButtonImages& files, Size fallback) {
  Change(face_files_, {files.normal, files.highlighted, std::nullopt});
  TakeFaceSize(fallback);
}

void Button::SetFaces(const ButtonImages& files, const EFI_GUID& pressed, Size fallback) {
  Change(face_files_, {files.normal, files.highlighted, pressed});
  TakeFaceSize(fallback);
}

// The GUIDs must go, because Face would prefer them to these images. Without a normal image the
// button keeps its present size.
void Button::SetFaces(Image normal, Image highlighted, Image pressed) {
  face_files_ = {};
  own_faces_ = {std::move(normal), std::move(highlighted), std::move(pressed)};
  picture_is_current_ = false;
  TakeFaceSize(rect().size());
}

// Call it after SetFaces: whether the normal face exists is decided now, not when the button is
// drawn.
void Button::SetFallbackGlyph(ButtonGlyph glyph) {
  if (Face(kNormal)) return;
  SetGlyph(glyph);
  SetPalette({.glyph = kWhite});
}

void Button::SetPicture(Image picture) {
  look_.picture = std::move(picture);
  picture_is_current_ = false;
}

const Image* Button::Face(FaceIndex index) const {
  const Image& face = face_files_[index] ? CachedImage(*face_files_[index]) : own_faces_[index];
  return face.empty() ? nullptr : &face;
}

void Button::TakeFaceSize(Size fallback) {
  const Image* face = Face(kNormal);
  SetDimensions(face ? face->size() : fallback);
}

EFI_STATUS Button::SetFocus(bool focus) {
  if (focus != focused()) picture_is_current_ = false;
  return ControlBase::SetFocus(focus);
}

EFI_STATUS Button::Draw() {
  // SetDimensions does not clear the flag, so a new size is noticed by comparing. A new position
  // needs no repaint.
  if (!picture_is_current_ || layer_.image.size() != rect().size()) {
    if (const EFI_STATUS status = Render(); Failed(status)) return status;
  }
  layer_.position = rect().origin();
  ShowLayerOnTop(layer_);
  return EFI_SUCCESS;
}

EFI_STATUS Button::Render() {
  if (layer_.image.size() != rect().size()) {
    if (const EFI_STATUS status = layer_.Allocate(rect()); Failed(status)) return status;
  }
  look_.highlighted = highlighted_ || focused();
  FaceIndex index = look_.highlighted ? kHighlighted : kNormal;
  // A pressed picture outranks the highlight. Without one the index stays normal or highlighted,
  // even while the button is pressed.
  if (look_.pressed && (face_files_[kPressed] || !own_faces_[kPressed].empty())) index = kPressed;

  const Image* face = Face(index);
  // A face of another size is not scaled; the box replaces it. The test also guards the uses of
  // face below, which may be null.
  const bool generated = !face || face->size() != rect().size();
  uint32_t style =
      std::array{look_.styles.normal, look_.styles.highlighted, look_.styles.pressed}[index];
  // The box painter ranks the states in its own order, so its style word replaces the one found by
  // index.
  if (generated) {
    style = PaintButtonBox(layer_.image, look_);
  } else {
    CopyRectToBuffer(layer_.image, {}, *face);
  }
  layer_.image.per_pixel_alpha = !generated && face->per_pixel_alpha;
  // The ground of a generated box is the key colour, which must not show on the screen.
  layer_.blend.key_transparent = generated;
  PaintButtonContent(layer_.image, look_, style, generated);
  picture_is_current_ = true;
  return EFI_SUCCESS;
}

EFI_STATUS Button::HandleAction(ActionRecord& action) {
  if (look_.disabled) return EFI_UNSUPPORTED;
  const UiAction code = action.Code();
  if (action.is_key()) {
    return code == UiAction::kSelect && (highlighted_ || focused()) ? Press(action)
                                                                    : EFI_UNSUPPORTED;
  }
  if (!action.is_pointer()) return EFI_UNSUPPORTED;

  const bool inside = action.IsPointerIn(rect());
  const bool click = code == UiAction::kPointerPress || code == UiAction::kPointerEvent21 ||
                     (code == UiAction::kSelect && takes_double_clicks_);
  if (inside && click) return Press(action);
  // A move onto the button sets the highlight and is consumed; further moves inside change nothing
  // and are refused. Once the pointer is outside, a pointer event of whatever kind clears the
  // highlight.
  if (inside == highlighted_ || (inside && code != UiAction::kPointerMoved)) return EFI_UNSUPPORTED;
  SetHighlighted(inside);
  return EFI_SUCCESS;
}

// The callback may destroy the button, so it runs from a copy and nothing follows it.
EFI_STATUS Button::Press(ActionRecord& action) {
  if (const Callback on_press = on_press_) on_press(action);
  return EFI_SUCCESS;
}

std::unique_ptr<Button> CreateButtonAt(Point at, Button::Callback on_press, std::u16string text) {
  auto button = std::make_unique<Button>();
  button->SetCallback(std::move(on_press));
  button->SetPosition(at);
  button->SetText(std::move(text));
  return button;
}

}  // namespace parlen
