// The base of the controls that are one row of a page: a marker, a prompt and perhaps a value.
//
// A row changes its value through CommitQuestionValue, CommitQuestionNumber or CommitQuestionText.
// The form's driver may rebuild the page during that call: close the popup first, and afterwards
// touch nothing but the control's own members unless `retired()` is false.
#pragma once

#include <string>

#include "ui/controls/control_base.h"

namespace parlen {

class RowControl : public ControlBase {
 public:
  EFI_STATUS SetFocus(bool focus) override { return SetFocusWhenShown(focus); }
  void SetDimensions(Size size) override { SetPaddedDimensions(size); }

 protected:
  std::u16string Prompt() const;
  // Where the prompt goes, and the button or field beside it.
  Rect PromptRect() const;
  Rect ValueRect() const;
  void DrawMarker() const;
  // The marker and the prompt, in the colours of the row's state.
  void DrawPrompt(bool grayed) const;

  // The answer to a tick for a row with a value: reads it again when that is due and the page has
  // no editor open.
  EFI_STATUS RefreshValueOnTick();

  bool TakesInput() const { return focused() && !info().read_only; }
  // What a key means, or a pointer event inside the row.
  UiAction CodeInRow(const ActionRecord& action) const;
};

}  // namespace parlen
