// The base of every control: a rectangle on the canvas that may have the focus, and may stand for a
// statement of a form.
#pragma once

#include "browser/control_state.h"
#include "browser/records.h"
#include "graphics/geometry.h"
#include "graphics/layout.h"
#include "ui/object_base.h"

namespace parlen {

// Controls are made while the graphical UI runs. Those that stand for no statement (buttons, bars,
// most popups) are ready once constructed. Each class declares its own typed callback.
class ControlBase : public ObjectBase {
 public:
  // EFI_UNSUPPORTED for a record that is inactive or has no opcode.
  virtual EFI_STATUS Initialize(const ControlInfo& info);

  // A refusal is EFI_UNSUPPORTED. This body refuses only what is the case already.
  virtual EFI_STATUS SetFocus(bool focus);
  virtual void SetPosition(Point position);
  virtual void SetDimensions(Size size);
  void SetRect(Rect rect);

  // For controls with a list, picker or editor of their own. ClosePopup stores nothing, is harmless
  // when nothing is open, and also runs when the control is retired.
  virtual void Open() {}
  virtual void ClosePopup() {}
  // The click that gives a row the focus is also passed on to it.
  virtual bool acts_on_first_click() const { return false; }

  // What the form's conditions make of the control now. Evaluated once in a DrawPass.
  ControlState Condition() const;

  const ControlInfo& info() const { return info_; }
  const Rect& rect() const { return rect_; }
  bool focused() const { return focused_; }
  // While set, the frame and the page send drawing and input to this control alone.
  bool popup_open() const { return popup_open_; }
  FrameType frame_type() const { return frame_type_; }
  void set_frame_type(FrameType type) { frame_type_ = type; }

 protected:
  // Bodies for SetFocus: the first never refuses; the second refuses the focus unless shown.
  EFI_STATUS StoreFocusFlag(bool focus);
  EFI_STATUS SetFocusWhenShown(bool focus);
  // Bodies for SetDimensions: the size as it is given, and with the margins of a row added.
  void SetExactDimensions(Size size) { rect_ = Rect::At(rect_.origin(), size); }
  void SetPaddedDimensions(Size size);

  void set_popup_open(bool open) { popup_open_ = open; }
  // For a control that stands for no statement, yet has a prompt and a help text.
  void set_info(const ControlInfo& info) { info_ = info; }
  // False without a popup. One that cannot be drawn is closed: nobody is to answer it unseen.
  bool DrawPopup(ObjectBase* popup);
  // Counts a tick. True each time that the form's refresh interval has passed.
  bool CountRefreshTick();
  void OnRetire() override { ClosePopup(); }

 private:
  ControlInfo info_;
  Rect rect_;
  bool focused_ = false;
  bool popup_open_ = false;
  int refresh_countdown_ = 0;
  FrameType frame_type_ = FrameType::kMain;
  mutable ControlState condition_ = ControlState::kShown;
  mutable uint32_t condition_pass_ = 0;
};

}  // namespace parlen
