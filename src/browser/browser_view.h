// All that the form engine asks of the setup screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "browser/control_state.h"
#include "uefi/hii.h"

namespace parlen {

struct ControlInfo;

// The application implements this and is installed for as long as it exists. The bodies here are
// the engine's behaviour without a screen.
//
// Each call may come from inside a control's own action: objects must outlive that action.
class BrowserView {
 public:
  virtual ~BrowserView() = default;

  // A yes/no box made of the driver's own strings.
  virtual bool Confirm(EFI_STRING_ID /*title*/, EFI_STRING_ID /*text*/) { return false; }
  // An Ok/Cancel box made of the driver's own strings.
  virtual bool AskToProceed(EFI_STRING_ID /*title*/, EFI_STRING_ID /*text*/) { return false; }
  // A box with Ok alone.
  virtual void ShowMessage(std::u16string_view /*title*/, std::u16string_view /*text*/) {}

  // The page number; nothing exactly when there is no application.
  virtual std::optional<uint16_t> CurrentPage() const { return std::nullopt; }
  // The page records of a form set came, changed or went (those that went have no handle): rebuild
  // their objects and the tabs, keep the focus, and leave the current page if it is gone.
  virtual void PagesChanged(EFI_HII_HANDLE /*form_set*/) {}
  // Rebuilds the page's object from its record and makes it the current page.
  virtual void OpenPage(uint16_t /*page*/) {}
  virtual void ReturnToParentPage() {}

  // Sets the redraw-everything flag, which also rebuilds the dynamic lists.
  virtual void RedrawEverything() {}
  // A driver has dealt with the user's input, and may have written its own message over the screen.
  virtual void AfterDriverCall() {}
  // Closes the popup or editor of the current page's focused control.
  virtual void CloseEditor() {}
  virtual void Quit() {}

  // The last word on a control's state; the favourites page hides questions here.
  virtual ControlState FilterControlState(ControlState state, const ControlInfo& /*control*/) {
    return state;
  }
};

// The installed view, or the screenless one.
BrowserView& View();
// Null takes the view away.
void InstallBrowserView(BrowserView* view);
inline bool HasApplication() { return View().CurrentPage().has_value(); }

// Shows " Unrecoverable Error" for twenty seconds. It needs no application.
EFI_STATUS ShowUnrecoverableError(std::u16string_view message);

}  // namespace parlen
