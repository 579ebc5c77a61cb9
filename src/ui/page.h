// One page of setup: the five frames of the layout, filled for one form.
#pragma once

#include <array>
#include <optional>

#include "ui/frame.h"

namespace parlen {

class MemoControl;

class Page final : public ObjectBase {
 public:
  explicit Page(uint16_t number);

  uint16_t number() const { return number_; }
  EFI_HII_HANDLE handle() const { return handle_; }
  // kMainPage for a top-level page, and for one that claims to be its own parent.
  uint16_t parent() const;

  // The frames are empty, but still there, once the page is retired.
  Frame& frame(FrameType type) { return frames_[static_cast<size_t>(type)]; }
  Frame& main_frame() { return frame(FrameType::kMain); }
  // The frame whose current control has its popup open, or null.
  Frame* PopupFrame();
  // What the keyboard drives now.
  Rect FocusRect();

  // Makes the main frame's controls afresh, with each list as long as it is now.
  void RebuildDynamicPage();
  // Takes the focus and the scroll position over from the object that this one replaces.
  void InheritPlace(const FramePlace& place);
  void FocusQuestion(uint16_t question_id);
  // Goes to the parent page, unless a value of this one is inconsistent.
  void LeaveToParent();
  void DrawHelpContent();

  EFI_STATUS Draw() override;
  EFI_STATUS HandleAction(ActionRecord& action) override;

 private:
  void OnRetire() override;
  MemoControl& help_memo();
  void ShowControlHelp();
  bool OfferAction(ActionRecord& action);
  bool OfferToFrames(ActionRecord& action);
  bool HandleFocusAreaKey(const ActionRecord& action);
  FocusArea NextFocusArea();

  uint16_t number_;
  EFI_HII_HANDLE handle_;
  std::array<Frame, 5> frames_;
  std::optional<FramePlace> inherited_place_;
};

}  // namespace parlen
