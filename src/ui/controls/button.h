// A push button: a face (pictures, or a generated box), a label and a picture beside it. It keeps
// its finished pixels until a setter really changes something, so call setters as often as you
// like.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "graphics/layer.h"
#include "ui/controls/button_look.h"
#include "ui/controls/control_base.h"

namespace parlen {

class Button final : public ControlBase {
 public:
  using Callback = std::function<void(ActionRecord&)>;

  Button();
  void SetCallback(Callback on_press) { on_press_ = std::move(on_press); }
  // For arrows. Of quick clicks every other one arrives as a double click, and each is a step.
  void TakeDoubleClicks() { takes_double_clicks_ = true; }

  // Picture faces, shared by all buttons. The button takes the size of the normal one, or
  // `fallback` without it. A state whose picture is missing or of another size shows the box.
  void SetFaces(const ButtonImages& files, Size fallback);
  void SetFaces(const ButtonImages& files, const EFI_GUID& pressed, Size fallback);
  // Faces that the caller drew.
  void SetFaces(Image normal, Image highlighted, Image pressed = {});
  // For a button that has no label: shown in place of a picture face that is missing.
  void SetFallbackGlyph(ButtonGlyph glyph);
  // Goes where the style word says.
  void SetPicture(Image picture);
  void SetGlyph(ButtonGlyph glyph) { Change(look_.glyph, glyph); }

  void SetText(std::u16string text) { Change(look_.text, std::move(text)); }
  void SetFont(FontSize font) { Change(look_.font, font); }
  // Puts the label there, inside the button, instead of in the middle.
  void SetTextPosition(Point position) { Change(look_.text_position, std::optional(position)); }
  // Puts the label in the middle of that part of the button, for a face whose picture takes the
  // rest.
  void SetTextArea(Rect area) { Change(look_.text_area, std::optional(area)); }
  void SetBoxStyles(const ButtonStyles& styles) { Change(look_.styles, styles); }
  void SetPalette(const ButtonPalette& palette) { Change(look_.palette, palette); }

  // The pointer sets and clears the highlight too.
  void SetHighlighted(bool on) { Change(highlighted_, on); }
  void SetPressed(bool on) { Change(look_.pressed, on); }
  void SetDisabled(bool on) { Change(look_.disabled, on); }
  void SetBlurred(bool on) { Change(look_.blurred, on); }
  bool highlighted() const { return highlighted_; }

  // Off the screen until drawn again; what lies beneath must be drawn again to show it.
  void Hide() { layer_.Unlink(); }

  EFI_STATUS SetFocus(bool focus) override;
  EFI_STATUS Draw() override;
  EFI_STATUS HandleAction(ActionRecord& action) override;

 private:
  enum FaceIndex { kNormal, kHighlighted, kPressed, kFaceCount };

  template <typename T>
  void Change(T& field, T value) {
    if (field == value) return;
    field = std::move(value);
    picture_is_current_ = false;
  }

  const Image* Face(FaceIndex index) const;
  void TakeFaceSize(Size fallback);
  EFI_STATUS Render();
  EFI_STATUS Press(ActionRecord& action);

  Callback on_press_;
  ButtonLook look_;
  bool highlighted_ = false;
  bool takes_double_clicks_ = false;
  std::array<std::optional<EFI_GUID>, kFaceCount> face_files_;
  std::array<Image, kFaceCount> own_faces_;
  Layer layer_;
  bool picture_is_current_ = false;
};

// A push button of a tool screen at `at`, which calls `on_press` when pressed. The caller sets its
// size, faces and colours.
std::unique_ptr<Button> CreateButtonAt(Point at, Button::Callback on_press,
                                       std::u16string text = {});

}  // namespace parlen
