// What the toolkit needs of the screen that lies beneath its popups: the setup application, or the
// boot menu.
#pragma once

namespace parlen {

struct ActionRecord;

class UiHost {
 public:
  virtual ~UiHost() = default;

  // F12, from whichever action loop is running.
  virtual void HandleCaptureKey(ActionRecord& action) = 0;
  // Draws the help frame's memo and QR hint, which stay sharp over a popup's frosted backdrop.
  virtual void DrawHelpContent() {}
  // A tick of a dialog's loop, so that the clock can run on beneath the dialog. True when it drew
  // the clock: the dialog is then to be drawn again over it before the screen is composed.
  virtual bool RedrawTopBarClock(ActionRecord&) { return false; }
  // Stale pixels were put on the screen: draw all of it again at the next turn of the loop. May be
  // called from a timer, so only set flags.
  virtual void RequestRepaint() {}
};

// Null when there is none.
UiHost* CurrentUiHost();

// Makes a host the current one for its own lifetime.
class ScopedUiHost {
 public:
  explicit ScopedUiHost(UiHost& host);
  ScopedUiHost(const ScopedUiHost&) = delete;
  ScopedUiHost& operator=(const ScopedUiHost&) = delete;
  ~ScopedUiHost();

 private:
  UiHost* previous_;
};

}  // namespace parlen
