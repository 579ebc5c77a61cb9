#include "tests/support/fake_network.h"

#include <algorithm>
#include <cstring>

#include "uefi/services.h"
#include "virtual_board/http_exchange.h"

namespace parlen::test {

PieceStream::PieceStream(std::string_view served, size_t piece) : served_(served), piece_(piece) {}

EFI_STATUS PieceStream::Send(ByteView data) {
  sent.append(data.begin(), data.end());
  return EFI_SUCCESS;
}

Result<size_t> PieceStream::Receive(MutableByteView buffer) {
  const size_t count = std::min({buffer.size(), piece_, served_.size() - at_});
  std::memcpy(buffer.data(), served_.data() + at_, count);
  at_ += count;
  return count;
}

namespace {

using virtual_board::ExchangeHttp;
using virtual_board::HttpMethod;

int context_marker;

}  // namespace

std::string FakeNetwork::Reply(std::string_view body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         std::string(body);
}

FakeNetwork::FakeNetwork() {
  host::BindService<&FakeNetwork::OnInit>(protocol.Init);
  host::BindService<&FakeNetwork::OnRelease>(protocol.Release);
  host::BindService<&FakeNetwork::OnCreate>(protocol.CreateConnection);
  host::BindService<&FakeNetwork::OnDestroy>(protocol.DestroyConnection);
  host::BindService<&FakeNetwork::OnSetRemote>(protocol.SetRemote);
  host::BindService<&FakeNetwork::OnConnect>(protocol.Connect);
  host::BindService<&FakeNetwork::OnClose>(protocol.Close);
  host::BindService<&FakeNetwork::OnRequest>(protocol.Request);
  host::BindService<&FakeNetwork::OnHead>(protocol.Head);
  host::BindService<&FakeNetwork::OnStreamed>(protocol.StreamedRequest);
  InstallProtocol(handle_, &protocol);
}

FakeNetwork::~FakeNetwork() { UninstallProtocol(handle_, &protocol); }

EFI_STATUS FakeNetwork::OnInit(void** context) {
  *context = &context_marker;
  return EFI_SUCCESS;
}
void FakeNetwork::OnRelease(void*) {}
EFI_STATUS FakeNetwork::OnCreate(void*, void** connection) {
  *connection = &context_marker;
  return EFI_SUCCESS;
}
void FakeNetwork::OnDestroy(void*, void*) {}
EFI_STATUS FakeNetwork::OnSetRemote(void*, void*, uint32_t, uint16_t) {
  OnClose(nullptr, nullptr);
  return EFI_SUCCESS;
}
EFI_STATUS FakeNetwork::OnConnect(void*, void*) {
  if (!reachable) return EFI_TIMEOUT;
  if (!connected_) ++open_connections;
  connected_ = true;
  return EFI_SUCCESS;
}
void FakeNetwork::OnClose(void*, void*) {
  if (connected_) --open_connections;
  connected_ = false;
}

namespace {

std::string ReplyTarget(std::string_view request) {
  const size_t start = request.find(' ') + 1;
  return std::string(request.substr(start, request.find(' ', start) - start));
}

std::string_view ReplyFor(const std::map<std::string, std::string>& replies,
                          std::string_view request) {
  const auto found = replies.find(ReplyTarget(request));
  return found != replies.end() ? std::string_view(found->second)
                                : "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
}

}  // namespace

EFI_STATUS FakeNetwork::OnRequest(void*, void*, const char* request, uint8_t** reply,
                                  HttpTransferRecord* record, HttpTransferCallback progress) {
  if (!connected_) return EFI_NOT_STARTED;
  requests.emplace_back(request);
  PieceStream stream(ReplyFor(replies, request), piece);
  std::string whole;
  const EFI_STATUS status = ExchangeHttp(
      stream, request, HttpMethod::kGet, *record,
      [&] {
        if (progress) progress(record);
      },
      [&](const HttpTransferRecord&, ByteView bytes) {
        whole.append(bytes.begin(), bytes.end());
        return EFI_SUCCESS;
      });
  if (Failed(status)) return status;
  void* buffer = nullptr;
  BootServices().AllocatePool(EfiBootServicesData, whole.size() + 1, &buffer);
  std::memcpy(buffer, whole.data(), whole.size());
  *reply = static_cast<uint8_t*>(buffer);
  return EFI_SUCCESS;
}

EFI_STATUS FakeNetwork::OnHead(void*, void*, const char* request, HttpTransferRecord* record) {
  if (!connected_) return EFI_NOT_STARTED;
  requests.emplace_back(request);
  const bool own = head_replies.contains(ReplyTarget(request));
  std::string_view reply = ReplyFor(own ? head_replies : replies, request);
  reply = reply.substr(0, reply.find("\r\n\r\n") + 4);
  PieceStream stream(reply, piece);
  return ExchangeHttp(stream, request, HttpMethod::kHead, *record, {},
                      [](const HttpTransferRecord&, ByteView) { return EFI_SUCCESS; });
}

EFI_STATUS FakeNetwork::OnStreamed(void*, void*, const char* request, HttpTransferRecord* record,
                                   HttpTransferCallback progress, HttpTransferCallback sink) {
  if (!connected_) return EFI_NOT_STARTED;
  requests.emplace_back(request);
  PieceStream stream(ReplyFor(replies, request), piece);
  return ExchangeHttp(
      stream, request, HttpMethod::kGet, *record,
      [&] {
        if (progress) progress(record);
      },
      [&](const HttpTransferRecord&, ByteView) {
        sink(record);
        return EFI_SUCCESS;
      });
}

}  // namespace parlen::test
