#include "virtual_board/mail_service.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "platform/calendar.h"
#include "platform/events.h"
#include "platform/module_state.h"
#include "platform/text.h"
#include "uefi/services.h"
#include "virtual_board/mail_message.h"
#include "virtual_board/tcp_client.h"

namespace parlen::virtual_board {
namespace {

constexpr uint64_t kConnectTime = Seconds(10);
constexpr uint64_t kReplyTime = Seconds(10);
constexpr uint64_t kSendTime = Seconds(30);
// The progress callback counts up to this many steps while the message goes out.
constexpr uint32_t kProgressSteps = 13;
constexpr size_t kProgressPiece = 64 * 1024;
constexpr size_t kLongestReply = 4096;

struct Mail {
  std::string sender;
  std::unique_ptr<TcpClient> relay;
  std::string received;  // Of the relay's replies, what has not been read yet.
};

Mail* OpenMail(MailProtocol::Handle handle) { return static_cast<Mail*>(handle); }

// Mails sent in this boot: a Message-ID's part that never repeats within one.
struct SentMails {
  uint64_t count = 0;
};

// The domain of the support address: the board maker's, not the sender's.
std::string_view MessageIdDomain() {
  const std::string_view address = kSupportAddress;
  return address.substr(address.find('@') + 1);
}

// The code of the relay's next reply, after all of its lines; 0 when the connection failed.
int ReadReply(Mail& mail) {
  for (;;) {
    for (size_t end; (end = mail.received.find("\r\n")) != std::string::npos;) {
      const std::string line = mail.received.substr(0, end);
      mail.received.erase(0, end + 2);
      if (line.size() >= 4 && line[3] == '-') continue;
      int code = 0;
      for (size_t digit = 0; digit < 3 && digit < line.size(); ++digit) {
        if (line[digit] < '0' || line[digit] > '9') return 0;
        code = code * 10 + (line[digit] - '0');
      }
      return code;
    }
    if (mail.received.size() > kLongestReply) return 0;
    uint8_t piece[512];
    const auto count = mail.relay->Receive(piece, kReplyTime);
    if (!count || *count == 0) return 0;
    mail.received.append(reinterpret_cast<const char*>(piece), *count);
  }
}

bool Command(Mail& mail, const std::string& line, int expected) {
  const std::string command = line + "\r\n";
  if (Failed(mail.relay->Send({reinterpret_cast<const uint8_t*>(command.data()), command.size()},
                              kSendTime))) {
    return false;
  }
  return ReadReply(mail) == expected;
}

EFI_STATUS SendData(Mail& mail, std::string_view message, MailProtocol::ProgressCallback progress) {
  for (size_t sent = 0; sent < message.size();) {
    const size_t piece = std::min(kProgressPiece, message.size() - sent);
    if (Failed(mail.relay->Send({reinterpret_cast<const uint8_t*>(message.data() + sent), piece},
                                kSendTime))) {
      return EFI_DEVICE_ERROR;
    }
    sent += piece;
    if (progress) progress(uint32_t(uint64_t(kProgressSteps) * sent / message.size()));
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Create(MailProtocol::Handle* handle, const char16_t* sender) {
  if (!handle || !sender) return EFI_INVALID_PARAMETER;
  const std::u16string_view wide = sender;
  if (std::any_of(wide.begin(), wide.end(), [](char16_t c) { return c >= 0x80; })) {
    return EFI_INVALID_PARAMETER;
  }
  std::string address = UnicodeToAscii(wide);
  if (!IsPlainAddress(address)) return EFI_INVALID_PARAMETER;
  *handle = new Mail{std::move(address), nullptr, {}};
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Destroy(MailProtocol::Handle handle) {
  delete OpenMail(handle);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Connect(MailProtocol::Handle handle) {
  Mail* mail = OpenMail(handle);
  if (!mail) return EFI_INVALID_PARAMETER;
  const auto* octets = kMailRelayAddress;
  auto relay = TcpClient::Connect(MakeIpv4(octets[0], octets[1], octets[2], octets[3]),
                                  kMailRelayPort, kConnectTime);
  if (!relay) return relay.status();
  mail->relay = std::move(*relay);
  mail->received.clear();
  if (ReadReply(*mail) != 220 || !Command(*mail, "EHLO parlen", 250)) {
    mail->relay.reset();
    return EFI_NO_RESPONSE;
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Disconnect(MailProtocol::Handle handle) {
  Mail* mail = OpenMail(handle);
  if (!mail || !mail->relay) return EFI_NOT_STARTED;
  Command(*mail, "QUIT", 221);
  mail->relay.reset();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Send(MailProtocol::Handle handle, char* subject, const char* body,
                       uint16_t attachment_count, const MailAttachment* attachments,
                       MailProtocol::ProgressCallback progress) {
  Mail* mail = OpenMail(handle);
  if (!mail || !subject || !body || (attachment_count && !attachments)) {
    return EFI_INVALID_PARAMETER;
  }
  if (!mail->relay) return EFI_NOT_STARTED;
  const char* end = std::find(subject, subject + MailProtocol::kSubjectCapacity, '\0');
  const std::string_view title(subject, end - subject);
  // A line break in the subject would let the text write headers of its own, and the message
  // declares its texts UTF-8.
  if (title.size() == MailProtocol::kSubjectCapacity || !IsHeaderText(title) ||
      !Utf8ToUnicode(body)) {
    return EFI_INVALID_PARAMETER;
  }
  if (progress) progress(0);
  const std::optional<EFI_TIME> now = ReadRealTimeClock();
  const std::string date = now ? MailDate(*now) : std::string();
  const std::string message_id = MailMessageId(now.value_or(EFI_TIME{}), ++State<SentMails>().count,
                                               __builtin_ia32_rdtsc(), MessageIdDomain());
  const std::string message = ComposeMailMessage({mail->sender,
                                                  kSupportAddress,
                                                  title,
                                                  body,
                                                  {attachments, attachment_count},
                                                  date,
                                                  message_id});
  if (!Command(*mail, "MAIL FROM:<" + mail->sender + ">", 250) ||
      !Command(*mail, std::string("RCPT TO:<") + kSupportAddress + ">", 250) ||
      !Command(*mail, "DATA", 354) || Failed(SendData(*mail, message, progress)) ||
      !Command(*mail, ".", 250)) {
    return EFI_DEVICE_ERROR;
  }
  return EFI_SUCCESS;
}

constexpr MailProtocol kMailService{Create, Destroy, Connect, Disconnect, Send};

}  // namespace

void InstallMailService() {
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &kMailService);
}

}  // namespace parlen::virtual_board
