// What the support-request form does with its data: it keeps the contact
// details, takes one attached file, checks the form and hands the mail to the
// board's mail service.
#include <algorithm>
#include <cstring>

#include "graphics/screen.h"
#include "platform/hii_strings.h"
#include "platform/module_state.h"
#include "platform/text.h"
#include "resources/string_ids.h"
#include "tools/support/mail_text.h"
#include "tools/support/monitor_report.h"
#include "tools/support/setup_report.h"
#include "tools/support/support_form.h"
#include "uefi/services.h"
#include "uefi/vendor/board_browser.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/popup_edit_box.h"
#include "ui/draw_pass.h"
#include "ui/ui_host.h"

namespace parlen {
namespace {

constexpr uint32_t kProgressTotal = 100;

// The box that shows how far the mail service has come; the service's callback
// reaches it here.
struct SendProgress {
  MessageBox* box = nullptr;
};

void SetMailSendProgress(uint32_t value) {
  MessageBox* box = State<SendProgress>().box;
  if (!box) return;
  box->SetProgress(kProgressTotal, std::min(value, kProgressTotal));
  DrawAndCompose(*box);
}

void EFIAPI ReportMailSendProgress(uint32_t step) {
  SetMailSendProgress(20 + 6 * std::min<uint32_t>(step, 13));
}

// The board browser's report of what each slot and port holds; "N/A" without the browser.
std::u16string SystemConfigurationText() {
  constexpr char16_t kNotAvailable[] = u"System Configuration: N/A\n";
  auto* browser = LocateProtocol<BoardBrowserProtocol>();
  char16_t* text = nullptr;
  if (!browser || Failed(browser->GetSystemConfigurationText(&text)) || !text) {
    return kNotAvailable;
  }
  std::u16string report(text);
  BootServices().FreePool(text);
  return report;
}

}  // namespace

void SupportRequestForm::ShowMessage(EFI_STRING_ID text, std::u16string_view detail) {
  std::u16string message = GetOwnString(text);
  if (!detail.empty()) message += u" (" + std::u16string(detail) + u")";
  (void)ShowTextMessageBox(GetOwnString(strings::kAsklineTitle), message, MessageBoxType::kOk);
}

void SupportRequestForm::Cancel() {
  SaveMailContactData(Contact());
  close_ = true;
}

void SupportRequestForm::DeleteAttachment() {
  focus_ = {.element = FormElement::kDelete};
  if (!attachment_) return ShowMessage(strings::kNoAttachment);
  const auto answer =
      ShowTextMessageBox(GetOwnString(strings::kAsklineTitle),
                         GetOwnString(strings::kDeleteAttachment), MessageBoxType::kYesNo);
  if (answer && *answer == kFirstButton) {
    DropAttachment();
    focus_ = {.element = FormElement::kAttach};
  }
}

// Sends the mail; the progress box stands while the mail service works.
class SupportRequestSender {
 public:
  explicit SupportRequestSender(SupportRequestForm& form) : form_(form) {}
  ~SupportRequestSender() { State<SendProgress>().box = nullptr; }

  EFI_STATUS Send() {
    progress_ = std::make_unique<MessageBox>(GetOwnString(strings::kAsklineTitle),
                                             GetOwnString(strings::kSendingRequest),
                                             MessageBoxType::kProgress);
    State<SendProgress>().box = progress_.get();
    SetMailSendProgress(0);
    auto* firmware = LocateProtocol<FirmwareIdRecord>();
    auto* mail = LocateProtocol<MailProtocol>();
    if (!firmware || !mail) return CannotConnect(EFI_NOT_FOUND);

    const SystemReports reports{.configuration = SystemConfigurationText(),
                                .monitor = BuildHardwareMonitorReport(form_.monitor_package_),
                                .setup_items = BuildSetupItemReport()};
    SetMailSendProgress(5);
    SetMailSendProgress(10);
    const SupportRequest request{.contact = form_.Contact(),
                                 .os = std::u16string(form_.fields_[5]->text()),
                                 .subject = std::u16string(form_.fields_[kSubjectField]->text()),
                                 .issue = form_.IssueInEnglish(),
                                 .description = form_.description_->text()};
    const std::u16string sender = request.contact.email;
    MailProtocol::Handle handle = nullptr;
    if (const EFI_STATUS status = mail->Create(&handle, sender.c_str()); Failed(status)) {
      return CannotConnect(status);
    }
    SetMailSendProgress(15);
    if (const EFI_STATUS status = mail->Connect(handle); Failed(status)) {
      mail->Destroy(handle);
      return CannotConnect(status);
    }
    SetMailSendProgress(20);

    char subject[MailProtocol::kSubjectCapacity] = {};
    const std::string title = MailSubject(*firmware, request.subject);
    std::memcpy(subject, title.data(), std::min(title.size(), sizeof subject - 1));
    const std::string body = MailBody(request, *firmware, reports);
    std::vector<MailAttachment> attachments;
    if (form_.attachment_) {
      const AttachedFile& file = *form_.attachment_;
      attachments.push_back(
          {file.name.c_str(), file.bytes.data(), static_cast<uint32_t>(file.bytes.size())});
    }
    const EFI_STATUS status =
        mail->Send(handle, subject, body.c_str(), static_cast<uint16_t>(attachments.size()),
                   attachments.data(), ReportMailSendProgress);
    mail->Disconnect(handle);
    mail->Destroy(handle);
    progress_.reset();
    if (Failed(status)) {
      // The mail service may have put its own account of the failure there.
      const std::string_view detail(subject, std::find(subject, subject + sizeof subject, '\0'));
      form_.ShowMessage(strings::kServerError,
                        Utf8ToUnicode(detail).value_or(Latin1ToUnicode(detail)));
    } else {
      form_.ShowMessage(strings::kRequestSubmitted);
    }
    form_.DropAttachment();
    return status;
  }

 private:
  // The attachment stays, so that the user can try again once the network is
  // there.
  EFI_STATUS CannotConnect(EFI_STATUS status) {
    progress_.reset();
    form_.ShowMessage(strings::kNoInternet);
    return status;
  }

  SupportRequestForm& form_;
  std::unique_ptr<MessageBox> progress_;
};

void SupportRequestForm::Submit() {
  focus_ = {.element = FormElement::kSubmit};
  const bool complete = std::all_of(fields_.begin(), fields_.end(),
                                    [](const auto& field) { return !field->text().empty(); }) &&
                        !description_->text().empty();
  if (!complete) return ShowMessage(strings::kFillAllFields);
  const std::u16string email(fields_[3]->text());
  if (email != stored_.email) {
    const auto again =
        PopupTextEntry(strings::kConfirmEmail, layout_.short_length - 1, EntryMode::kPlain);
    if (!again) return;
    if (*again != email) return ShowMessage(strings::kEmailsDiffer);
  }
  const ContactDetails contact = Contact();
  SaveMailContactData(contact);
  stored_ = UnpackContactData(PackContactData(contact), layout_.short_length - 1);
  if (!Failed(SupportRequestSender(*this).Send())) close_ = true;
}

}  // namespace parlen
