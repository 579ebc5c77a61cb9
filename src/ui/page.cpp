/*
 * Draws one setup page and routes its input through five frames. An open popup comes first: it is
 * drawn with little else, and sees an action before the rest. Otherwise an action passes the focus
 * area, then the frames, and an escape left over leads to the parent page. Form callbacks may
 * retire the page during these calls, hence the tests of retired(). A place inherited from a
 * replaced page is kept until the dynamic lists are rebuilt.
 */
#include "ui/page.h"

#include "browser/conditions.h"
#include "browser/form_sets.h"
#include "browser/setup_tables.h"
#include "graphics/screen.h"
#include "ui/application.h"
#include "ui/board_ui.h"
#include "ui/controls/memo_control.h"
#include "ui/controls/tooltip.h"
#include "ui/dialogs/post_boxes.h"
#include "ui/dynamic_lists.h"
#include "ui/frame_contents.h"
#include "ui/page_decorations.h"

namespace parlen {

// The number must have a page record. The frames stand in the order of the FrameType values,
// because frame() uses the type as an index.
Page::Page(uint16_t number)
    : number_(number),
      handle_(GetPageRecord(number)->handle),
      frames_{{{FrameType::kMain, number},
               {FrameType::kTabBar, number},
               {FrameType::kHelp, number},
               {FrameType::kDateTime, number},
               {FrameType::kLanguage, number}}} {
  for (Frame& frame : frames_) AddFrameControlByType(frame);
}

void Page::OnRetire() {
  for (Frame& frame : frames_) frame.Clear();
}

uint16_t Page::parent() const {
  const PageRecord* record = GetPageRecord(number_);
  return record && record->parent != number_ ? record->parent : kMainPage;
}

Frame* Page::PopupFrame() {
  for (Frame& frame : frames_) {
    if (frame.current() && frame.current()->popup_open()) return &frame;
  }
  return nullptr;
}

Rect Page::FocusRect() {
  // In the order of FocusArea.
  constexpr FrameType kFrames[] = {FrameType::kMain, FrameType::kHelp, FrameType::kLanguage,
                                   FrameType::kDateTime};
  return frame(kFrames[static_cast<size_t>(CurrentFocusArea())]).FocusRect();
}

MemoControl& Page::help_memo() {
  return static_cast<MemoControl&>(frame(FrameType::kHelp).control(0));
}

void Page::RebuildDynamicPage() {
  // Taken out before the test below, so an inherited place serves one rebuild at most, and a page
  // without dynamic lists drops it too.
  const std::optional<FramePlace> inherited = std::exchange(inherited_place_, std::nullopt);
  if (!HasDynamicLists(number_)) return;
  // A form driver that is told of the rebuild may replace this very page.
  const std::vector<ControlInfo> controls = ExpandDynamicPage(number_);
  if (retired()) return;
  // Read before Clear() empties the frame. An inherited place wins over the frame's own.
  const FramePlace place = inherited.value_or(main_frame().place());
  main_frame().Clear();
  for (const ControlInfo& control : controls) AddControl(main_frame(), control);
  main_frame().RestorePlace(place);
}

void Page::InheritPlace(const FramePlace& place) {
  main_frame().RestorePlace(place);
  inherited_place_ = place;  // The lists are not expanded yet.
}

void Page::FocusQuestion(uint16_t question_id) {
  inherited_place_.reset();
  main_frame().FocusQuestion(question_id);
}

void Page::LeaveToParent() {
  Application& application = *SetupApplication();
  if (parent() == kMainPage || CheckInconsistentControls(number_)) return;
  Page* const target = application.page(parent());
  if (!target) return application.ChooseFirstPage(kMainPage);
  // A place still waiting on the parent would be restored by its next rebuild and undo the focus
  // on the first control.
  target->inherited_place_.reset();
  target->main_frame().FocusFirstControl();
  application.JumpToPage(target->number());
}

void Page::ShowControlHelp() {
  // The clock's frame is drawn after this one, and takes the focus only then.
  const bool on_clock = CurrentFocusArea() == FocusArea::kDateTime;
  const ControlBase* control = (on_clock ? frame(FrameType::kDateTime) : main_frame()).current();
  // The clock's control shows its help without being focused, while one in the main frame needs
  // the focus. In other cases the text is emptied, so that earlier help does not stay.
  if (control && (on_clock || control->focused()) && control->info().help != 0) {
    help_memo().SetText(control->info().handle, control->info().help);
  } else {
    help_memo().SetText(u"");
  }
}

void Page::DrawHelpContent() {
  help_memo().Draw();
  ShowQrCodeHint();
  SharedTooltip().Draw();  // Over the help panel, as the page draws it.
}

EFI_STATUS Page::Draw() {
  if (Frame* popup = PopupFrame()) {
    if (popup->type() != FrameType::kDateTime) frame(FrameType::kDateTime).Draw();
    return popup->Draw();
  }
  for (Frame& frame : frames_) {
    // Drawing the main frame may have moved its focus.
    if (frame.type() == FrameType::kHelp && !retired()) ShowControlHelp();
    frame.Draw();
  }
  BoardUi().draw_buttons();  // Over the end of the path bar.
  SharedTooltip().Draw();
  DrawInfoBox();
  return EFI_SUCCESS;
}

EFI_STATUS Page::HandleAction(ActionRecord& action) {
  bool consumed = OfferAction(action);
  // Queued notifications wait until the action has been handled and no edit is active. The tooltip
  // then sees the action even when a frame consumed it.
  if (HiiNotifyPending() && !IsPageEditActive()) ProcessHiiNotifyQueue();
  if (!IsPageEditActive()) consumed |= !Failed(SharedTooltip().HandleAction(action));
  return consumed ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

bool Page::OfferAction(ActionRecord& action) {
  if (Frame* popup = PopupFrame()) {
    if (!Failed(popup->current()->HandleAction(action))) return true;
    // A key or click that ends an edit goes on to move the focus, or to meet the page's checks.
    if (PopupFrame() || retired()) return false;
  }
  if (action.is_key() && HandleFocusAreaKey(action)) return true;
  // A retired page reports the action as consumed, so that the escape handling below does not run
  // on it.
  if (OfferToFrames(action) || retired()) return true;
  // A modal page swallows a key that its frames left, before the caller can use it.
  if (action.is_key() && IsModalPage(number_)) action.ClearAction();
  if (action.Code() != UiAction::kEscape || parent() == kMainPage) return false;
  LeaveToParent();
  return true;
}

bool Page::OfferToFrames(ActionRecord& action) {
  bool consumed = false;
  for (Frame& frame : frames_) {
    // The keyboard reaches the other frames through the focus area only.
    if (action.is_key() && frame.type() > FrameType::kTabBar) break;
    // A tick goes to all the frames whatever they answer; a key or pointer event stops at the
    // first one that consumes it.
    consumed |= !Failed(frame.HandleAction(action));
    if (consumed && !action.is_tick()) break;
  }
  return consumed;
}

FocusArea Page::NextFocusArea() {
  // Each case falls through past areas that have nothing to offer. With no help to scroll or pan
  // to, no language control and a clock, kPage leads straight to kDateTime, and the next step
  // returns to kPage.
  switch (CurrentFocusArea()) {
    case FocusArea::kPage:
      // A small screen has to pan to show the help at all.
      if (help_memo().scroll_bar_shown() || Screen().virtual_canvas()) return FocusArea::kHelp;
      [[fallthrough]];
    case FocusArea::kHelp:
      if (!frame(FrameType::kLanguage).empty()) return FocusArea::kLanguage;
      [[fallthrough]];
    case FocusArea::kLanguage:
      if (!frame(FrameType::kDateTime).empty()) return FocusArea::kDateTime;
      [[fallthrough]];
    default:
      return FocusArea::kPage;
  }
}

bool Page::HandleFocusAreaKey(const ActionRecord& action) {
  const UiAction code = action.Code();
  const FocusArea area = CurrentFocusArea();
  if (code == UiAction::kNextField) {
    SetFocusArea(NextFocusArea());
    return true;
  }
  if (area == FocusArea::kPage) return false;
  // Any other key gives the focus back to the page and is then offered to the frames, so one press
  // can both leave the area and act.
  if (code != UiAction::kUp && code != UiAction::kDown && code != UiAction::kSelect) {
    SetFocusArea(FocusArea::kPage);
    SetupApplication()->RequestDraw();
    return false;
  }
  if (area == FocusArea::kHelp) {
    help_memo().MemoKeyScroll(action);
    return true;
  }
  const FrameType type = area == FocusArea::kLanguage ? FrameType::kLanguage : FrameType::kDateTime;
  if (ControlBase* control = frame(type).current()) control->Open();
  return true;
}

}  // namespace parlen
