#include "tools/net/network_session.h"

#include "uefi/services.h"

namespace parlen {
namespace {

constexpr uint16_t kHttpPort = 80;

}  // namespace

NetworkSession::~NetworkSession() {
  Close();
  const NetworkHelperProtocol* network = connection_.network;
  if (connection_.connection) {
    network->DestroyConnection(connection_.context, connection_.connection);
  }
  if (connection_.context) network->Release(connection_.context);
}

EFI_STATUS NetworkSession::Init() { return connection_.network->Init(&connection_.context); }

EFI_STATUS NetworkSession::CreateConnection() {
  return connection_.network->CreateConnection(connection_.context, &connection_.connection);
}

EFI_STATUS NetworkSession::SetRemote(uint32_t address) {
  Close();
  return connection_.network->SetRemote(connection_.context, connection_.connection, address,
                                        kHttpPort);
}

EFI_STATUS NetworkSession::Connect() {
  const EFI_STATUS status =
      connection_.network->Connect(connection_.context, connection_.connection);
  connected_ = !Failed(status);
  return status;
}

void NetworkSession::Close() {
  if (connected_) connection_.network->Close(connection_.context, connection_.connection);
  connected_ = false;
}

std::optional<SelectedServer> AskServerSelection(const NetworkSession& session) {
  const auto* select = LocateProtocol<ServerSelectProtocol>();
  if (!select) return std::nullopt;
  char host[ServerSelectProtocol::kTextRoom] = {}, prefix[ServerSelectProtocol::kTextRoom] = {};
  uint32_t address = 0;
  const NetworkConnection& network = session.connection();
  if (Failed(select->SelectServer(network.network, network.context, network.connection, host,
                                  prefix, &address)) ||
      address == 0) {
    return std::nullopt;
  }
  // The service is another driver's: its texts end within their room, whatever it wrote.
  host[sizeof(host) - 1] = prefix[sizeof(prefix) - 1] = '\0';
  return SelectedServer{host, prefix, address};
}

}  // namespace parlen
