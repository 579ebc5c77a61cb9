// A row with a prompt and an entry field: the base of the string and numeric controls.
#pragma once

#include "ui/controls/edit_buffer.h"
#include "ui/controls/edit_view.h"
#include "ui/controls/prompt_attributes.h"
#include "ui/controls/row_control.h"

namespace parlen {

// While the user edits, the control's popup counts as open. Losing the focus drops the edit.
class EditControl : public RowControl {
 public:
  EFI_STATUS Initialize(const ControlInfo& info) override;
  EFI_STATUS SetFocus(bool focus) override;
  void ClosePopup() override;
  EFI_STATUS Draw() override;
  EFI_STATUS HandleAction(ActionRecord& action) override;

 protected:
  // Puts the question's value into the buffer.
  virtual void LoadValue() = 0;
  // Gives the question the value in the buffer. A form callback may retire the control.
  virtual void StoreValue() = 0;
  virtual EFI_STATUS HandleKey(const ActionRecord& action) = 0;
  // The text attribute of the value; 0 for the usual colours.
  virtual uint8_t ValueAttribute() const { return 0; }

  // What a key does in every field. Escape is refused unless there is an edit to undo.
  EFI_STATUS Edit(const ActionRecord& action);
  // Refused when there is no edit.
  EFI_STATUS CommitByEnter();

  const PromptAttributes& attributes() const { return attributes_; }
  EditBuffer& buffer() { return buffer_; }
  const EditBuffer& buffer() const { return buffer_; }
  void set_masked(bool masked) { view_.set_masked(masked); }

 private:
  EFI_STATUS Commit();
  EFI_STATUS HandlePress(const ActionRecord& action);

  PromptAttributes attributes_;
  EditBuffer buffer_;
  EditView view_{buffer_, EditView::Look::kPicture};
};

}  // namespace parlen
