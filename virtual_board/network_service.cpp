#include "virtual_board/network_service.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/module_state.h"
#include "uefi/services.h"
#include "virtual_board/http_exchange.h"
#include "virtual_board/tcp_client.h"

namespace parlen::virtual_board {
namespace {

// The first connection of a boot also waits for the address lease.
constexpr uint64_t kConnectTime = Seconds(10);
constexpr uint64_t kReplyTime = Seconds(10);
// How long a reply that seems complete is watched for bytes that it did not announce.
constexpr uint64_t kTrailTime = Milliseconds(200);
constexpr uint64_t kProbeTime = Seconds(1);
constexpr size_t kLargestRequest = 4096;

// The download servers that the selection offers, in the order in which they are tried.
struct Mirror {
  const char* host;
  Ipv4Address address;
};
constexpr Mirror kMirrors[] = {
    {"mirror1.parlen.test", MakeIpv4(10, 0, 2, 102)},
    {"mirror2.parlen.test", MakeIpv4(10, 0, 2, 103)},
    {"mirror3.parlen.test", MakeIpv4(10, 0, 2, 104)},
};
constexpr char kMirrorPrefix[] = "/mirror";

class TcpStream final : public ByteStream {
 public:
  explicit TcpStream(TcpClient& client) : client_(client) {}
  EFI_STATUS Send(ByteView data) override { return client_.Send(data, kReplyTime); }
  Result<size_t> Receive(MutableByteView buffer) override {
    return client_.Receive(buffer, kReplyTime);
  }
  bool HasMore() override {
    uint8_t byte = 0;
    const auto received = client_.Receive({&byte, 1}, kTrailTime);
    return received && *received != 0;
  }

 private:
  TcpClient& client_;
};

struct Connection {
  Ipv4Address address = 0;
  uint16_t port = 0;
  std::unique_ptr<TcpClient> client;
};

struct Context {
  std::vector<std::unique_ptr<Connection>> connections;

  Connection* Find(void* connection) {
    for (const auto& owned : connections) {
      if (owned.get() == connection) return owned.get();
    }
    return nullptr;
  }
};

// Contexts that Init gave out; anything else is refused.
struct Contexts {
  std::vector<std::unique_ptr<Context>> live;
};

Context* FindContext(void* context) {
  for (const auto& owned : State<Contexts>().live) {
    if (owned.get() == context) return owned.get();
  }
  return nullptr;
}

// The request text, when it ends within bounds.
Result<std::string_view> RequestText(const char* request) {
  if (!request) return Error{EFI_INVALID_PARAMETER};
  size_t length = 0;
  while (length <= kLargestRequest && request[length]) ++length;
  if (length == 0 || length > kLargestRequest) return Error{EFI_INVALID_PARAMETER};
  return std::string_view(request, length);
}

Result<Connection*> OpenConnection(void* context, void* connection) {
  Context* owner = FindContext(context);
  Connection* found = owner ? owner->Find(connection) : nullptr;
  if (!found) return Error{EFI_INVALID_PARAMETER};
  if (!found->client) return Error{EFI_NOT_STARTED};
  return found;
}

EFI_STATUS Exchange(void* context, void* connection, const char* request, HttpMethod method,
                    HttpTransferRecord* record, HttpTransferCallback progress,
                    const HttpPiece& piece) {
  const auto open = OpenConnection(context, connection);
  if (!open) return open.status();
  const auto text = RequestText(request);
  if (!text || !record) return EFI_INVALID_PARAMETER;
  TcpStream stream(*(*open)->client);
  const EFI_STATUS status = ExchangeHttp(
      stream, *text, method, *record,
      [&] {
        if (progress) progress(record);
      },
      piece);
  // After a failure the stream stands somewhere inside a reply: it is of no further use.
  if (Failed(status)) (*open)->client.reset();
  return status;
}

EFI_STATUS EFIAPI Init(void** context) {
  if (!context) return EFI_INVALID_PARAMETER;
  *context = State<Contexts>().live.emplace_back(std::make_unique<Context>()).get();
  return EFI_SUCCESS;
}

void EFIAPI Release(void* context) {
  std::erase_if(State<Contexts>().live, [&](const auto& owned) { return owned.get() == context; });
}

EFI_STATUS EFIAPI CreateConnection(void* context, void** connection) {
  Context* owner = FindContext(context);
  if (!owner || !connection) return EFI_INVALID_PARAMETER;
  *connection = owner->connections.emplace_back(std::make_unique<Connection>()).get();
  return EFI_SUCCESS;
}

void EFIAPI DestroyConnection(void* context, void* connection) {
  if (Context* owner = FindContext(context)) {
    std::erase_if(owner->connections, [&](const auto& owned) { return owned.get() == connection; });
  }
}

EFI_STATUS EFIAPI SetRemote(void* context, void* connection, uint32_t address, uint16_t port) {
  Context* owner = FindContext(context);
  Connection* found = owner ? owner->Find(connection) : nullptr;
  if (!found) return EFI_INVALID_PARAMETER;
  found->client.reset();
  found->address = address;
  found->port = port;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Connect(void* context, void* connection) {
  Context* owner = FindContext(context);
  Connection* found = owner ? owner->Find(connection) : nullptr;
  if (!found || !found->address || !found->port) return EFI_INVALID_PARAMETER;
  found->client.reset();
  auto client = TcpClient::Connect(found->address, found->port, kConnectTime);
  if (!client) return client.status();
  found->client = std::move(*client);
  return EFI_SUCCESS;
}

void EFIAPI Close(void* context, void* connection) {
  Context* owner = FindContext(context);
  if (Connection* found = owner ? owner->Find(connection) : nullptr) found->client.reset();
}

EFI_STATUS EFIAPI Request(void* context, void* connection, const char* request, uint8_t** reply,
                          HttpTransferRecord* record, HttpTransferCallback progress) {
  if (!reply) return EFI_INVALID_PARAMETER;
  *reply = nullptr;
  PoolPtr<uint8_t> whole;
  size_t filled = 0;
  const EFI_STATUS status =
      Exchange(context, connection, request, HttpMethod::kGet, record, progress,
               [&](const HttpTransferRecord& counts, ByteView piece) {
                 if (!whole) {
                   void* buffer = nullptr;
                   const size_t size = size_t{counts.header_bytes} + counts.body_bytes;
                   if (Failed(BootServices().AllocatePool(EfiBootServicesData,
                                                          std::max<size_t>(size, 1), &buffer))) {
                     return EFI_OUT_OF_RESOURCES;
                   }
                   whole.reset(static_cast<uint8_t*>(buffer));
                 }
                 std::memcpy(whole.get() + filled, piece.data(), piece.size());
                 filled += piece.size();
                 return EFI_SUCCESS;
               });
  if (Failed(status)) return status;
  *reply = whole.release();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Head(void* context, void* connection, const char* request,
                       HttpTransferRecord* record) {
  return Exchange(context, connection, request, HttpMethod::kHead, record, nullptr,
                  [](const HttpTransferRecord&, ByteView) { return EFI_SUCCESS; });
}

EFI_STATUS EFIAPI StreamedRequest(void* context, void* connection, const char* request,
                                  HttpTransferRecord* record, HttpTransferCallback progress,
                                  HttpTransferCallback sink) {
  if (!sink) return EFI_INVALID_PARAMETER;
  return Exchange(context, connection, request, HttpMethod::kGet, record, progress,
                  [&](const HttpTransferRecord&, ByteView) {
                    sink(record);
                    return EFI_SUCCESS;
                  });
}

constexpr NetworkHelperProtocol kNetworkService{
    Init,    Release, CreateConnection, DestroyConnection, SetRemote, Connect, Close, {},
    Request, Head,    StreamedRequest};

void CopyText(char* to, std::string_view text) {
  std::memcpy(to, text.data(), text.size());
  to[text.size()] = '\0';
}

// The first mirror that takes a connection.
EFI_STATUS EFIAPI SelectServer(const NetworkHelperProtocol*, void*, void*, char* host, char* prefix,
                               uint32_t* address) {
  if (!host || !prefix || !address) return EFI_INVALID_PARAMETER;
  for (const Mirror& mirror : kMirrors) {
    if (!TcpClient::Connect(mirror.address, 80, kProbeTime)) continue;
    CopyText(host, mirror.host);
    CopyText(prefix, kMirrorPrefix);
    *address = mirror.address;
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

static_assert(std::ranges::all_of(kMirrors, [](const Mirror& mirror) {
  return std::string_view(mirror.host).size() < ServerSelectProtocol::kTextRoom;
}));
static_assert(sizeof(kMirrorPrefix) <= ServerSelectProtocol::kTextRoom);

constexpr ServerSelectProtocol kServerSelect{SelectServer};

}  // namespace

void InstallNetworkService() {
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &kNetworkService);
  InstallProtocol(handle, &kServerSelect);
}

}  // namespace parlen::virtual_board
