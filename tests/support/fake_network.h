// A network service that answers from a table of replies, in pieces of one size, through the
// board's own HTTP exchange: what the tools see is what the machine's service would hand them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/binding.h"
#include "uefi/vendor/network_helper.h"
#include "virtual_board/http_exchange.h"

namespace parlen::test {

// A server's bytes in pieces of one size; keeps what the client sent. The bytes stay the
// caller's.
class PieceStream final : public virtual_board::ByteStream {
 public:
  PieceStream(std::string_view served, size_t piece);
  EFI_STATUS Send(ByteView data) override;
  Result<size_t> Receive(MutableByteView buffer) override;
  bool HasMore() override { return at_ < served_.size(); }

  std::string sent;

 private:
  std::string_view served_;
  size_t piece_;
  size_t at_ = 0;
};

class FakeNetwork : public host::Singleton<FakeNetwork> {
 public:
  // Installs the service; the host core must run.
  FakeNetwork();
  ~FakeNetwork();

  // Replies by the target of the request line, such as "/update/query?Model=Alpha". Any other
  // target gets a 404.
  std::map<std::string, std::string> replies;
  // For HEAD requests, in the place of `replies`.
  std::map<std::string, std::string> head_replies;
  size_t piece = 1460;
  bool reachable = true;
  // Every request text, in order.
  std::vector<std::string> requests;
  int open_connections = 0;

  NetworkHelperProtocol protocol{};

  // A 200 reply with the body.
  static std::string Reply(std::string_view body);

 private:
  EFI_STATUS OnInit(void** context);
  void OnRelease(void* context);
  EFI_STATUS OnCreate(void* context, void** connection);
  void OnDestroy(void* context, void* connection);
  EFI_STATUS OnSetRemote(void* context, void* connection, uint32_t address, uint16_t port);
  EFI_STATUS OnConnect(void* context, void* connection);
  void OnClose(void* context, void* connection);
  EFI_STATUS OnRequest(void* context, void* connection, const char* request, uint8_t** reply,
                       HttpTransferRecord* record, HttpTransferCallback progress);
  EFI_STATUS OnHead(void* context, void* connection, const char* request,
                    HttpTransferRecord* record);
  EFI_STATUS OnStreamed(void* context, void* connection, const char* request,
                        HttpTransferRecord* record, HttpTransferCallback progress,
                        HttpTransferCallback sink);

  EFI_HANDLE handle_ = nullptr;
  bool connected_ = false;
};

}  // namespace parlen::test
