// The setup screen as a whole: one page object for each page record, the hot keys, and the loop
// that runs them.
#pragma once

#include <memory>
#include <vector>

#include "browser/browser_view.h"
#include "ui/hot_click_region.h"
#include "ui/hot_key.h"
#include "ui/page.h"
#include "ui/ui_host.h"

namespace parlen {

// Make it after the tables are parsed and the graphical UI is started, and destroy it before either
// ends. For as long as it lives it is the form engine's view and the toolkit's host.
class Application final : public ObjectBase, public BrowserView, public UiHost {
 public:
  Application();
  ~Application() override;

  // Null for a page whose form set is absent. The object is replaced whenever its forms change, so
  // keep the number and not the pointer.
  Page* page(size_t number) const {
    return number < pages_.size() ? pages_[number].get() : nullptr;
  }
  Page* current_page() const { return page(current_); }
  uint16_t current_page_number() const { return current_; }

  // Opens `wanted` or, when that cannot be shown, the first top-level page.
  void ChooseFirstPage(uint16_t wanted);
  // Does nothing for a page without an object. `question` gets the focus there, unless it is 0.
  void JumpToPage(uint16_t number, uint16_t question = 0);

  // Draws and dispatches until somebody quits. Afterwards it can be run again.
  void Run();
  // Draws the current page at the next turn of the loop, without rebuilding anything.
  void RequestDraw() { draw_wanted_ = true; }

  // The hot keys, then the hot-click region of the footer's keys.
  EFI_STATUS HandleAction(ActionRecord& action) override;

  bool Confirm(EFI_STRING_ID title, EFI_STRING_ID text) override;
  bool AskToProceed(EFI_STRING_ID title, EFI_STRING_ID text) override;
  void ShowMessage(std::u16string_view title, std::u16string_view text) override;
  std::optional<uint16_t> CurrentPage() const override { return current_; }
  void PagesChanged(EFI_HII_HANDLE form_set) override;
  void OpenPage(uint16_t number) override;
  void ReturnToParentPage() override;
  void RedrawEverything() override { redraw_everything_ = true; }
  void AfterDriverCall() override;
  void CloseEditor() override;
  void Quit() override { quit_ = true; }
  ControlState FilterControlState(ControlState state, const ControlInfo& control) override;

  void HandleCaptureKey(ActionRecord& action) override { HandleAction(action); }
  void DrawHelpContent() override;
  bool RedrawTopBarClock(ActionRecord& tick) override;
  // The background too.
  void RequestRepaint() override { clear_screen_ = redraw_everything_ = true; }

 private:
  void BuildPage(uint16_t number);
  void FollowPageSwitch();
  void DrawWhenNeeded();
  void PanAfter(ActionKind input);
  void DispatchAction(ActionRecord& action);
  void ClickFooterKey(const ActionRecord& click);

  ScopedUiHost host_{*this};
  std::vector<Owned<Page>> pages_;
  std::vector<std::unique_ptr<HotKey>> hot_keys_;
  std::vector<std::unique_ptr<HotClickRegion>> hot_click_regions_;
  uint16_t current_ = kMainPage;
  uint16_t shown_ = kMainPage;
  bool draw_wanted_ = false;
  std::atomic<bool> redraw_everything_ = true;
  std::atomic<bool> clear_screen_ = false;
  bool quit_ = false;
};

// Null outside setup.
Application* SetupApplication();
// The page on screen; null outside setup.
Page* CurrentSetupPage();
// A control of the current page has its list, picker or editor open.
bool IsPageEditActive();

}  // namespace parlen
