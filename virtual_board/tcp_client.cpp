#include "virtual_board/tcp_client.h"

#include <algorithm>
#include <utility>

#include "uefi/services.h"

namespace parlen::virtual_board {
namespace {

constexpr uint64_t kAddressPoll = Milliseconds(100);
constexpr uint8_t kTimeToLive = 64;
// A receive that is larger gains nothing: the service hands over what it holds.
constexpr size_t kLargestPiece = 65536;

// The firmware's network runs in notify functions at callback priority, and a form callback may
// call in above it: while a wait lasts, the priority is the application's.
class NetworkPriority {
 public:
  NetworkPriority() : previous_(CurrentPriority()) {
    if (previous_ > TPL_APPLICATION) BootServices().RestoreTPL(TPL_APPLICATION);
  }
  NetworkPriority(const NetworkPriority&) = delete;
  NetworkPriority& operator=(const NetworkPriority&) = delete;
  ~NetworkPriority() {
    if (previous_ > TPL_APPLICATION) BootServices().RaiseTPL(previous_);
  }

 private:
  EFI_TPL previous_;
};

EFI_IPv4_ADDRESS ToAddress(Ipv4Address address) {
  return {
      {uint8_t(address), uint8_t(address >> 8), uint8_t(address >> 16), uint8_t(address >> 24)}};
}

// The firmware starts with a static address policy and no address. Unless someone has set an
// address by hand, the interface is put under DHCP, where the firmware leases one itself.
void LeaseAddress(EFI_HANDLE controller) {
  auto* config = HandleProtocol<EFI_IP4_CONFIG2_PROTOCOL>(controller);
  if (!config) return;
  EFI_IP4_CONFIG2_POLICY policy = Ip4Config2PolicyDhcp;
  size_t size = sizeof(policy);
  if (Failed(config->GetData(config, Ip4Config2DataTypePolicy, &size, &policy)) ||
      policy == Ip4Config2PolicyDhcp) {
    return;
  }
  size = 0;
  if (config->GetData(config, Ip4Config2DataTypeManualAddress, &size, nullptr) ==
      EFI_BUFFER_TOO_SMALL) {
    return;
  }
  policy = Ip4Config2PolicyDhcp;
  config->SetData(config, Ip4Config2DataTypePolicy, sizeof(policy), &policy);
}

}  // namespace

TcpClient::TcpClient(EFI_HANDLE controller, EFI_HANDLE child, EFI_TCP4_PROTOCOL* tcp, Event done)
    : controller_(controller), child_(child), tcp_(tcp), done_(std::move(done)) {}

Result<std::unique_ptr<TcpClient>> TcpClient::Connect(Ipv4Address address, uint16_t port,
                                                      uint64_t timeout) {
  const auto controllers = LocateHandles(EFI_TCP4_SERVICE_BINDING_PROTOCOL::kGuid);
  if (controllers.empty()) return Error{EFI_NOT_FOUND};
  const EFI_HANDLE controller = controllers.front();
  const NetworkPriority priority;
  auto* binding = HandleProtocol<EFI_TCP4_SERVICE_BINDING_PROTOCOL>(controller);
  auto done = Event::Create(0, TPL_CALLBACK);
  auto deadline = CreateTimerEvent(TimerRelative, timeout);
  if (!binding || !done || !deadline) return Error{EFI_NOT_FOUND};
  EFI_HANDLE child = nullptr;
  if (const EFI_STATUS status = binding->CreateChild(binding, &child); Failed(status)) {
    return Error{status};
  }
  auto* tcp = HandleProtocol<EFI_TCP4_PROTOCOL>(child);
  if (!tcp) {
    binding->DestroyChild(binding, child);
    return Error{EFI_NOT_FOUND};
  }
  std::unique_ptr<TcpClient> client(new TcpClient(controller, child, tcp, std::move(*done)));
  client->open_ = false;

  LeaseAddress(controller);
  EFI_TCP4_CONFIG_DATA config{};
  config.TimeToLive = kTimeToLive;
  config.AccessPoint.UseDefaultAddress = true;
  config.AccessPoint.RemoteAddress = ToAddress(address);
  config.AccessPoint.RemotePort = port;
  config.AccessPoint.ActiveFlag = true;
  // Until the lease is there the service answers that the interface has no address.
  for (;;) {
    const EFI_STATUS status = tcp->Configure(tcp, &config);
    if (status != EFI_NO_MAPPING) {
      if (Failed(status)) return Error{status};
      break;
    }
    auto pause = CreateTimerEvent(TimerRelative, kAddressPoll);
    if (!pause) return pause.error();
    while (!pause->Check()) {
      if (deadline->Check()) return Error{EFI_NO_MAPPING};
      tcp->Poll(tcp);
    }
  }
  client->open_ = true;
  EFI_TCP4_COMPLETION_TOKEN token{client->done_.get(), EFI_NOT_READY};
  EFI_STATUS status = tcp->Connect(tcp, &token);
  if (!Failed(status)) status = client->Wait(token, *deadline);
  if (Failed(status)) {
    client->Reset();
    return Error{status == EFI_CONNECTION_RESET ? EFI_CONNECTION_REFUSED : status};
  }
  return client;
}

// The owner has taken what it wanted, so the connection is reset rather than closed in turn: a
// graceful close waited on the peer, and at times without end.
TcpClient::~TcpClient() {
  // Takes back every token that is still with the service, before their event goes.
  tcp_->Configure(tcp_, nullptr);
  if (auto* binding = HandleProtocol<EFI_TCP4_SERVICE_BINDING_PROTOCOL>(controller_)) {
    binding->DestroyChild(binding, child_);
  }
}

EFI_STATUS TcpClient::Wait(const EFI_TCP4_COMPLETION_TOKEN& token, uint64_t timeout) {
  auto timer = CreateTimerEvent(TimerRelative, timeout);
  if (!timer) {
    Reset();
    return timer.status();
  }
  return Wait(token, *timer);
}

EFI_STATUS TcpClient::Wait(const EFI_TCP4_COMPLETION_TOKEN& token, const Event& deadline) {
  const NetworkPriority priority;
  while (!done_.Check()) {
    tcp_->Poll(tcp_);
    if (deadline.Check() && !done_.Check()) {
      Reset();
      return EFI_TIMEOUT;
    }
  }
  return token.Status;
}

void TcpClient::Reset() {
  tcp_->Configure(tcp_, nullptr);
  open_ = false;
  done_.Check();
}

EFI_STATUS TcpClient::Send(ByteView data, uint64_t timeout) {
  if (!open_) return EFI_NOT_STARTED;
  while (!data.empty()) {
    const auto piece = uint32_t(std::min(data.size(), kLargestPiece));
    EFI_TCP4_TRANSMIT_DATA transmit{
        true, false, piece, 1, {{piece, const_cast<uint8_t*>(data.data())}}};
    EFI_TCP4_IO_TOKEN token{{done_.get(), EFI_NOT_READY}, {}};
    token.Packet.TxData = &transmit;
    EFI_STATUS status = tcp_->Transmit(tcp_, &token);
    if (!Failed(status)) status = Wait(token.CompletionToken, timeout);
    if (Failed(status)) return status;
    data = data.subspan(piece);
  }
  return EFI_SUCCESS;
}

Result<size_t> TcpClient::Receive(MutableByteView buffer, uint64_t timeout) {
  if (!open_) return Error{EFI_NOT_STARTED};
  if (buffer.empty()) return size_t{0};
  const auto room = uint32_t(std::min(buffer.size(), kLargestPiece));
  EFI_TCP4_RECEIVE_DATA receive{false, room, 1, {{room, buffer.data()}}};
  EFI_TCP4_IO_TOKEN token{{done_.get(), EFI_NOT_READY}, {}};
  token.Packet.RxData = &receive;
  EFI_STATUS status = tcp_->Receive(tcp_, &token);
  if (!Failed(status)) status = Wait(token.CompletionToken, timeout);
  if (status == EFI_CONNECTION_FIN) return size_t{0};
  if (Failed(status)) return Error{status};
  return size_t{std::min(receive.DataLength, room)};
}

}  // namespace parlen::virtual_board
