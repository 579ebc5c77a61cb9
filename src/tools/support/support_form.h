// The support-request form: contact fields, the choice of the issue, a problem
// description, one attached file, Submit and Cancel. A full-screen dialog of
// its own over the setup page.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/layer.h"
#include "platform/buffer.h"
#include "tools/support/contact_data.h"
#include "tools/support/description_editor.h"
#include "tools/support/field_editor.h"
#include "tools/support/form_focus.h"
#include "tools/support/issue_list.h"
#include "tools/support/mail_layout.h"
#include "uefi/hii.h"
#include "ui/controls/button.h"
#include "ui/controls/scroll_bar.h"
#include "ui/dialogs/dialog_window.h"

namespace parlen {

// The file that goes with the request.
struct AttachedFile {
  std::u16string name;
  Buffer<> bytes;
};

inline constexpr size_t kLargestAttachment = 3'000'000;

class SupportRequestForm final : public DialogWindow {
 public:
  // `monitor_package` holds the hardware monitor's readings (see
  // BuildHardwareMonitorReport).
  explicit SupportRequestForm(EFI_HII_HANDLE monitor_package);
  ~SupportRequestForm() override;

  // Ends the modal loop: set by Cancel, and by a Submit whose mail went out.
  bool closed() const { return close_; }
  const std::optional<AttachedFile>& attachment() const { return attachment_; }
  const FieldEditor& field(size_t index) const { return *fields_[index]; }
  const DescriptionEditor& description() const { return *description_; }
  const IssueList& issues() const { return *issues_; }
  FormFocus focus() const { return focus_; }
  // Where things are, for whoever drives the form with the pointer.
  Rect FieldRect(size_t index) const { return field_boxes_[index]; }
  Rect DescriptionRect() const { return description_box_; }
  Rect PanelRect() const { return panel_rect_; }

  EFI_STATUS Draw() override;
  EFI_STATUS HandleAction(ActionRecord& action) override;

  // The parts of the request, for the mail.
  ContactDetails Contact() const;
  std::u16string IssueInEnglish() const;

 private:
  friend class SupportRequestSender;

  // Building and drawing.
  void PlaceParts();
  EFI_STATUS BuildPanel();
  void BuildButtons();
  void BuildIssueButton();
  EFI_STATUS BuildIssueList();
  int HeadingIndent() const;
  void BuildHint();
  void DrawFields();
  void DrawDescription();
  void DrawAttachmentLine();
  void DrawFocusFrame();
  void DrawCaret();
  void DrawIssueList();
  void DrawHint();
  void UpdateIssueButtonText();
  void SetButtonsDisabled(bool disabled);

  // Input.
  EFI_STATUS HandleIssueButton(ActionRecord& action);
  EFI_STATUS HandleIssueListAction(ActionRecord& action);
  EFI_STATUS HandleButtons(ActionRecord& action);
  EFI_STATUS HandleField(size_t index, ActionRecord& action);
  EFI_STATUS HandleDescription(ActionRecord& action);
  EFI_STATUS HandleHint(const ActionRecord& action);
  void MoveFocus(FormFocus focus);
  Button* FocusedButton() const;
  Rect FocusRect() const;
  void OnDescriptionScroll(const ScrollNotification& notification);
  void OnIssueListScroll(const ScrollNotification& notification);
  std::optional<size_t> ListRowAt(Point at) const;

  // The buttons' work.
  void Submit();
  void Cancel();
  void Attach();
  void DeleteAttachment();
  void ShowMessage(EFI_STRING_ID text, std::u16string_view detail = {});
  void DropAttachment() { attachment_.reset(); }

  const MailFormLayout& layout_;
  EFI_HII_HANDLE monitor_package_;
  Rect panel_rect_;
  std::array<Rect, kFieldCount> field_boxes_;
  Rect attachment_box_;
  Rect issue_button_rect_;
  Rect description_box_;
  Rect hint_box_;
  Rect list_rect_;

  std::array<std::unique_ptr<FieldEditor>, kFieldCount> fields_;
  std::unique_ptr<DescriptionEditor> description_;
  std::unique_ptr<IssueList> issues_;
  ContactDetails stored_;  // As loaded or saved last.
  FormFocus focus_;
  std::optional<AttachedFile> attachment_;
  bool close_ = false;
  bool built_ = false;
  bool hint_hover_ = false;

  Layer panel_;
  Layer caret_;
  Layer list_;
  Layer marker_;
  Layer hint_tooltip_;
  std::unique_ptr<Button> submit_;
  std::unique_ptr<Button> cancel_;
  std::unique_ptr<Button> attach_;
  std::unique_ptr<Button> delete_;
  std::unique_ptr<Button> issue_button_;
  std::unique_ptr<ScrollBar> description_bar_;
  std::unique_ptr<ScrollBar> list_bar_;
  std::vector<std::vector<std::u16string>> list_rows_;  // Each row's lines in the list.
  int list_lines_ = 0;
  int list_text_width_ = 0;
  std::u16string hint_line_;
};

// Runs the form over the current setup page until it is closed.
EFI_STATUS RunMailForm(EFI_HII_HANDLE monitor_package);

}  // namespace parlen
