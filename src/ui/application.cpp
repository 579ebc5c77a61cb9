#include "ui/application.h"

#include <functional>
#include <utility>

#include "browser/conditions.h"
#include "browser/refresh_groups.h"
#include "browser/setup_actions.h"
#include "browser/setup_session.h"
#include "browser/setup_tables.h"
#include "graphics/console/text_screen.h"
#include "graphics/layout.h"
#include "graphics/pointer.h"
#include "graphics/screen.h"
#include "platform/hooks.h"
#include "ui/board_ui.h"
#include "ui/decorations.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/post_boxes.h"
#include "ui/draw_pass.h"
#include "ui/setup_hot_keys.h"

namespace parlen {
namespace {

struct RunningApplication {
  Application* application = nullptr;
};

// The keys whose caps the footer shows, from the left.
constexpr uint16_t kFooterKeys[] = {SCAN_F1, SCAN_F5, SCAN_F9, SCAN_F10, SCAN_F12, SCAN_ESC};

Rect FooterKeysArea() {
  const Rect first = Layout().footer_key;
  const int step = Layout().footer_key_step;
  return {first.x, first.y, step * static_cast<int>(std::size(kFooterKeys) - 1) + first.width,
          first.height};
}

}  // namespace

Application::Application() {
  State<RunningApplication>().application = this;
  // In order: the language selector needs the question that an earlier page declares.
  for (size_t number = 0; number < Tables().pages.size(); ++number) BuildPage(number);
  for (const SetupHotKey& row : SetupHotKeyTable()) {
    hot_keys_.push_back(std::make_unique<HotKey>(
        row.key, row.shift_state, [this, handler = row.handler] { handler(*this); }));
  }
  hot_click_regions_.push_back(std::make_unique<HotClickRegion>(
      FooterKeysArea(), [this](const ActionRecord& click) { ClickFooterKey(click); }));
  InstallBrowserView(this);
}

Application::~Application() {
  InstallBrowserView(nullptr);
  for (Owned<Page>& page : pages_) page.reset();
  State<RunningApplication>().application = nullptr;
}

void Application::BuildPage(uint16_t number) {
  if (number >= pages_.size()) pages_.resize(number + 1);
  std::optional<FramePlace> place;
  // Drivers often fill a page as it is entered; the focus then starts at the top of what they made.
  const bool being_entered = number == current_ && number != shown_;
  if (Page* old = page(number); old && !being_entered) place = old->main_frame().place();
  pages_[number].reset();
  const PageRecord* record = GetPageRecord(number);
  if (!record || !record->handle) return;
  pages_[number] = MakeOwned<Page>(number);
  if (place) pages_[number]->InheritPlace(*place);
}

void Application::ChooseFirstPage(uint16_t wanted) {
  const auto choose_first = [this](auto suits) {
    for (const PageRecord& record : Tables().pages) {
      if (!page(record.number) || !suits(record)) continue;
      shown_ = current_ = record.number;
      return true;
    }
    return false;
  };
  const auto is_wanted = [&](const PageRecord& record) {
    return record.number == wanted && wanted != kMainPage && !record.hidden;
  };
  if (!choose_first(is_wanted) && !choose_first(std::mem_fn(&PageRecord::IsTopLevel)) &&
      !choose_first([](const PageRecord& record) { return record.number != kMainPage; }) &&
      !choose_first([](const PageRecord&) { return true; })) {
    Quit();
  }
  RedrawEverything();
}

void Application::JumpToPage(uint16_t number, uint16_t question) {
  Page* const target = page(number);
  if (!target) return;
  current_ = number;
  if (question != 0) target->FocusQuestion(question);
  RedrawEverything();
}

void Application::Run() {
  Action action;
  ActionKind last_input = ActionKind::kNone;
  bool first_pass = true;
  while (!quit_) {
    CloseExpiredInfoBox();
    FollowPageSwitch();
    if (ProcessRefreshGroups(current_)) RequestDraw();
    DrawWhenNeeded();
    if (std::exchange(first_pass, false)) RunEntryActionRequest();
    if (Screen().virtual_canvas()) PanAfter(last_input);
    action.ClearAction();
    const bool has_action = !Failed(action.GetAction());
    last_input = action.kind;
    if (has_action) DispatchAction(action);
  }
  quit_ = false;
}

// A page with an inconsistent value cannot be left.
void Application::FollowPageSwitch() {
  if (current_ == shown_) return;
  if (page(shown_) && CheckInconsistentControls(shown_)) current_ = shown_;
  shown_ = current_;
}

void Application::DrawWhenNeeded() {
  if (draw_wanted_ || redraw_everything_) CloseUntimedInfoBox();
  // An open popup holds a copy of the page, and its control must not be replaced under it.
  if (!IsPageEditActive()) {
    if (clear_screen_.exchange(false)) {
      HideMouse();
      ClearScreen(kNormalText);
      CreateBackgroundLayers();
      RefreshMouse();
    }
    if (redraw_everything_.exchange(false) && current_page()) {
      const DispatchScope keep_alive;
      current_page()->RebuildDynamicPage();
      RequestDraw();
    }
  }
  if (std::exchange(draw_wanted_, false) && current_page()) DrawAndCompose(*current_page());
}

// A small screen shows the part of the canvas where the user is at work.
void Application::PanAfter(ActionKind input) {
  if (input == ActionKind::kPointer) ComposeScreen();
  if (input == ActionKind::kKey && current_page() && !IsPageEditActive()) {
    ComposeScreen(current_page()->FocusRect());
  }
}

void Application::DispatchAction(ActionRecord& action) {
  if (!current_page()) return;
  if (!Failed(Dispatch(*current_page(), action))) return RequestDraw();
  const bool key = action.is_key();
  if (!key && !action.is_pointer()) return;
  const PageRecord* record = GetPageRecord(current_);
  if (key && record && record->escape_only && action.Code() != UiAction::kEscape) return;
  // A pointer that the footer takes changes nothing on screen; a click there draws as its key.
  if (!Failed(Dispatch(*this, action))) return key ? RequestDraw() : void();
  if (key) HookSetupKeyHandled();
}

// Acts as the key would, on the page first.
void Application::ClickFooterKey(const ActionRecord& click) {
  if (click.Code() != UiAction::kPointerPress) return;
  const Rect first = Layout().footer_key;
  const int step = Layout().footer_key_step;
  const int offset = click.pointer.x - first.x;
  const auto index = static_cast<size_t>(offset / step);
  if (offset < 0 || offset % step >= first.width || index >= std::size(kFooterKeys)) return;
  ActionRecord key{.kind = ActionKind::kKey};
  key.key.key = {kFooterKeys[index], 0};
  key.key.state.KeyShiftState = EFI_SHIFT_STATE_VALID;
  DispatchAction(key);
}

EFI_STATUS Application::HandleAction(ActionRecord& action) {
  for (const auto& hot_key : hot_keys_) {
    if (!Failed(hot_key->HandleAction(action))) return EFI_SUCCESS;
  }
  for (const auto& region : hot_click_regions_) {
    if (!Failed(region->HandleAction(action))) return EFI_SUCCESS;
  }
  return action.is_key() && IsLockKeyOrBlank(action.key) ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

bool Application::Confirm(EFI_STRING_ID title, EFI_STRING_ID text) {
  return ShowMessageBoxByIds(title, text, MessageBoxType::kYesNo) == kFirstButton;
}

bool Application::AskToProceed(EFI_STRING_ID title, EFI_STRING_ID text) {
  return ShowMessageBoxByIds(title, text, MessageBoxType::kOkCancel) == kFirstButton;
}

void Application::ShowMessage(std::u16string_view title, std::u16string_view text) {
  (void)ShowTextMessageBox(title, text, MessageBoxType::kOk);
}

void Application::PagesChanged(EFI_HII_HANDLE form_set) {
  const uint16_t parent = current_page() ? current_page()->parent() : kMainPage;
  for (size_t number = 0; const PageRecord* record = GetPageRecord(number); ++number) {
    const EFI_HII_HANDLE built_for = page(number) ? page(number)->handle() : nullptr;
    if (record->handle == form_set || record->handle != built_for) BuildPage(number);
  }
  if (!current_page()) ChooseFirstPage(parent);
  RedrawEverything();
}

void Application::OpenPage(uint16_t number) {
  BuildPage(number);
  JumpToPage(number);
}

void Application::ReturnToParentPage() {
  const PageRecord* record = GetPageRecord(current_);
  if (!record || !current_page()) return;
  if (record->parent != kMainPage) return current_page()->LeaveToParent();
  if (DiscardAndExit()) Quit();
}

void Application::CloseEditor() {
  if (Frame* frame = current_page() ? current_page()->PopupFrame() : nullptr) {
    frame->current()->ClosePopup();
  }
}

ControlState Application::FilterControlState(ControlState state, const ControlInfo& control) {
  return BoardUi().filter_control_state(state, control);
}

void Application::AfterDriverCall() {
  ResendScreen();
  RequestDraw();
}

void Application::DrawHelpContent() {
  if (current_page()) current_page()->DrawHelpContent();
}

bool Application::RedrawTopBarClock(ActionRecord& tick) {
  ControlBase* clock =
      current_page() ? current_page()->frame(FrameType::kDateTime).current() : nullptr;
  // An open picker would be drawn over the dialog.
  if (!clock || clock->popup_open() || Failed(clock->HandleAction(tick))) return false;
  const DispatchScope keep_alive;
  const DrawPass pass;
  clock->Draw();
  return true;
}

Application* SetupApplication() { return State<RunningApplication>().application; }

Page* CurrentSetupPage() {
  return SetupApplication() ? SetupApplication()->current_page() : nullptr;
}

bool IsPageEditActive() { return CurrentSetupPage() && CurrentSetupPage()->PopupFrame(); }

}  // namespace parlen
