// A one-of or check-box question: the current option on a button, and the list of all of them.
#pragma once

#include <functional>
#include <optional>
#include <span>

#include "browser/question.h"
#include "ui/controls/row_control.h"
#include "ui/dialogs/selection_list.h"

namespace parlen {

class OptionControl : public RowControl {
 public:
  // Gets the chosen option's value in place of the commit, also when it is the current one.
  using Callback = std::function<void(uint64_t value)>;
  void SetCallback(Callback on_choice) { on_choice_ = std::move(on_choice); }

  bool acts_on_first_click() const override { return true; }
  // Does nothing when no option has a text.
  void Open() override;
  void ClosePopup() override;
  EFI_STATUS Draw() override;
  EFI_STATUS HandleAction(ActionRecord& action) override;

 protected:
  // For the button of the closed row.
  virtual std::u16string ValueText();
  // An action for the closed row, which has the focus.
  virtual EFI_STATUS HandleOptionKey(UiAction code);
  // The list is gone by now. `id` is that of the accepted item; nothing for a cancel.
  virtual void OnOptionListClosed(std::optional<size_t> id);

  // The option that takes the place of a value that is none of them when the standard default is
  // none of them either: the one with the smallest value.
  virtual size_t OptionWithoutDefault(std::span<const QuestionOption> options) const;

  // Opens a list that the caller has filled.
  void ShowList(Owned<SelectionList> list);
  // Null while the row is closed.
  SelectionList* list() const { return list_.get(); }

 private:
  std::optional<size_t> FindCurrentOption(std::span<const QuestionOption> options) const;
  void DrawValueButton(std::u16string_view text, bool grayed);
  void StepOption(bool forward);
  void MoveOrderEntry(bool up);
  void ApplyOption(uint64_t value, bool differs);

  Callback on_choice_;
  Owned<SelectionList> list_;
  Button value_button_;
};

}  // namespace parlen
