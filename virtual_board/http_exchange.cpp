#include "virtual_board/http_exchange.h"

#include <algorithm>

#include "platform/buffer.h"

namespace parlen::virtual_board {
namespace {

constexpr size_t kLargestHeader = 16384;
constexpr size_t kReceiveRoom = 65536;
constexpr std::string_view kHeaderEnd = "\r\n\r\n";

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c | ' ') : c; }

bool EqualWithoutCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<uint32_t> ParseDecimal(std::string_view text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return std::nullopt;
    value = value * 10 + uint64_t(digit - '0');
  }
  if (value > UINT32_MAX) return std::nullopt;
  return uint32_t(value);
}

}  // namespace

Result<HttpReplyHead> ParseHttpReplyHead(std::string_view header) {
  if (!header.ends_with(kHeaderEnd)) return Error{EFI_PROTOCOL_ERROR};
  header.remove_suffix(2);
  const size_t line_end = header.find("\r\n");
  const std::string_view status_line = header.substr(0, line_end);
  // "HTTP/1.x 200 OK"
  if (status_line.size() < 12 || !status_line.starts_with("HTTP/1.") || status_line[8] != ' ' ||
      (status_line.size() > 12 && status_line[12] != ' ')) {
    return Error{EFI_PROTOCOL_ERROR};
  }
  const auto status = ParseDecimal(status_line.substr(9, 3));
  if (!status) return Error{EFI_PROTOCOL_ERROR};
  std::optional<uint32_t> length;
  for (std::string_view rest = header.substr(line_end + 2); !rest.empty();) {
    const size_t end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 2);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return Error{EFI_PROTOCOL_ERROR};
    const std::string_view name = line.substr(0, colon), value = Trim(line.substr(colon + 1));
    for (const char c : line) {
      if ((uint8_t(c) < 0x20 && c != '\t') || c == 0x7F) return Error{EFI_PROTOCOL_ERROR};
    }
    if (EqualWithoutCase(name, "Transfer-Encoding")) return Error{EFI_UNSUPPORTED};
    if (EqualWithoutCase(name, "Content-Length")) {
      const auto announced = ParseDecimal(value);
      if (!announced || (length && *length != *announced)) return Error{EFI_PROTOCOL_ERROR};
      length = announced;
    }
  }
  if (!length) return Error{EFI_PROTOCOL_ERROR};
  return HttpReplyHead{*status, *length};
}

EFI_STATUS ExchangeHttp(ByteStream& stream, std::string_view request, HttpMethod method,
                        HttpTransferRecord& record, const std::function<void()>& progress,
                        const HttpPiece& piece) {
  record = {};
  if (const EFI_STATUS status = stream.Send(ElementBytes(request)); Failed(status)) return status;
  auto room = Buffer<>::AllocateUninitialized(kReceiveRoom);
  if (!room) return EFI_OUT_OF_RESOURCES;

  // The header first, whole: it may come in many pieces, and with the first body bytes.
  size_t held = 0;
  size_t header_length = 0;
  while (!header_length) {
    if (held == kLargestHeader) return EFI_PROTOCOL_ERROR;
    const auto received = stream.Receive(room->bytes().subspan(held, kLargestHeader - held));
    if (!received) return received.status();
    if (*received == 0) return EFI_END_OF_FILE;
    const size_t searched_from = held < 3 ? 0 : held - 3;
    held += *received;
    const std::string_view text(reinterpret_cast<const char*>(room->data()), held);
    if (const size_t end = text.find(kHeaderEnd, searched_from); end != std::string_view::npos) {
      header_length = end + kHeaderEnd.size();
    }
  }
  const auto head = ParseHttpReplyHead(
      std::string_view(reinterpret_cast<const char*>(room->data()), header_length));
  if (!head) return head.status();
  if (head->status < 200 || head->status > 299) return EFI_NOT_FOUND;

  const uint64_t body = method == HttpMethod::kHead ? 0 : head->content_length;
  if (header_length + body > UINT32_MAX || held - header_length > body) return EFI_PROTOCOL_ERROR;
  record.header_bytes = uint32_t(header_length);
  record.body_bytes = uint32_t(body);
  record.content_length = head->content_length;

  // Every piece goes on as it came; the first holds the header.
  ByteView arrived = room->bytes().first(held);
  for (;;) {
    record.received += uint32_t(arrived.size());
    record.body_received = record.received - record.header_bytes;
    record.piece = const_cast<uint8_t*>(arrived.data());
    record.piece_length = uint32_t(arrived.size());
    if (const EFI_STATUS status = piece(record, arrived); Failed(status)) return status;
    if (progress) progress();
    if (record.body_received == body) break;
    const size_t wanted = std::min<size_t>(body - record.body_received, kReceiveRoom);
    const auto received = stream.Receive(room->bytes().first(wanted));
    if (!received) return received.status();
    if (*received == 0) return EFI_END_OF_FILE;
    arrived = room->bytes().first(*received);
  }
  record.piece = nullptr;
  record.piece_length = 0;
  // A reply longer than it said would go on where the next one is expected.
  if (method == HttpMethod::kGet && stream.HasMore()) return EFI_PROTOCOL_ERROR;
  return EFI_SUCCESS;
}

}  // namespace parlen::virtual_board
