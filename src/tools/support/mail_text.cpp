#include "tools/support/mail_text.h"

#include <algorithm>
#include <cstring>

#include "platform/text.h"
#include "uefi/vendor/mail.h"

namespace parlen {
namespace {

std::string ModelName(const FirmwareIdRecord& firmware) {
  const char* model = firmware.identity.model;
  const size_t length = std::find(model, model + sizeof firmware.identity.model, '\0') - model;
  return ToMailText(Latin1ToUnicode(std::string_view(model, length)));
}

// A letter before or after the numbers, when the record has one.
std::string VersionLetter(uint8_t letter, uint8_t lowest) {
  return letter >= lowest && letter < 0x7F ? std::string(1, static_cast<char>(letter)) : "";
}

}  // namespace

std::string ToMailText(std::u16string_view text) {
  std::u16string whole(text);
  std::replace(whole.begin(), whole.end(), u'\0', u'\uFFFD');
  return UnicodeToUtf8(whole);
}

std::string MailSubject(const FirmwareIdRecord& firmware, std::u16string_view subject) {
  std::string title = "$" + ModelName(firmware) + "$ " + ToMailText(subject);
  size_t end = std::min(title.size(), MailProtocol::kSubjectCapacity - 1);
  while (end < title.size() && IsUtf8Continuation(title[end])) --end;
  title.resize(end);
  return title;
}

std::string MailBody(const SupportRequest& request, const FirmwareIdRecord& firmware,
                     const SystemReports& reports) {
  const FirmwareIdentity& id = firmware.identity;
  const ContactDetails& contact = request.contact;
  const std::u16string text =
      u"Name:" + contact.name + u"\nPhone:" + contact.phone + u"\nCountry:" + contact.country +
      u"\nEmail:" + contact.email + u"\nS/N:" + contact.serial + u"\nOS:" + request.os +
      u"\nSubject:" + request.subject + u"\nIssue Item :" + request.issue +
      u"\nProblem Description:\n" + request.description + u"\n------------------------------\n";
  const std::string version = VersionLetter(id.version_prefix, '!') + std::to_string(id.major) +
                              "." + std::to_string(id.minor) + VersionLetter(id.suffix, '1');
  return ToMailText(text) + "Model Name:" + ModelName(firmware) + "\nBIOS Version:" + version +
         "\n\n" + ToMailText(reports.configuration) + "\n" + ToMailText(reports.monitor) + "\n" +
         ToMailText(reports.setup_items) + "\n";
}

}  // namespace parlen
