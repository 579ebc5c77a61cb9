#include "tools/support/mail_text.h"

#include <algorithm>
#include <cstring>

namespace parlen {
namespace {

std::string ModelName(const FirmwareIdRecord& firmware) {
  const char* model = firmware.identity.model;
  const size_t length = std::find(model, model + sizeof firmware.identity.model, '\0') - model;
  return ToMailAscii(std::u16string(model, model + length));
}

// A letter before or after the numbers, when the record has one.
std::string VersionLetter(uint8_t letter, uint8_t lowest) {
  return letter >= lowest && letter < 0x7F ? std::string(1, static_cast<char>(letter)) : "";
}

}  // namespace

std::string ToMailAscii(std::u16string_view text) {
  std::string ascii;
  ascii.reserve(text.size());
  for (const char16_t character : text) {
    if (character == u'\u2018' || character == u'\u2019') {
      ascii.push_back('\'');
    } else if (character == u'\u201C' || character == u'\u201D') {
      ascii.push_back('"');
    } else {
      ascii.push_back(character != 0 && character < 0x80 ? static_cast<char>(character) : '?');
    }
  }
  return ascii;
}

std::string MailSubject(const FirmwareIdRecord& firmware, std::u16string_view subject) {
  return "$" + ModelName(firmware) + "$ " + ToMailAscii(subject);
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
  return ToMailAscii(text) + "Model Name:" + ModelName(firmware) + "\nBIOS Version:" + version +
         "\n\n" + ToMailAscii(reports.configuration) + "\n" + ToMailAscii(reports.monitor) + "\n" +
         ToMailAscii(reports.setup_items) + "\n";
}

}  // namespace parlen
