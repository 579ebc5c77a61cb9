// One use of the board's network service: a context and a connection, given back at the end.
#pragma once

#include <optional>
#include <string>

#include "tools/net/firmware_download.h"

namespace parlen {

class NetworkSession {
 public:
  explicit NetworkSession(const NetworkHelperProtocol* network) : connection_{network} {}
  NetworkSession(const NetworkSession&) = delete;
  NetworkSession& operator=(const NetworkSession&) = delete;
  ~NetworkSession();

  EFI_STATUS Init();
  EFI_STATUS CreateConnection();
  // Port 80.
  EFI_STATUS SetRemote(uint32_t address);
  EFI_STATUS Connect();
  void Close();
  const NetworkConnection& connection() const { return connection_; }

 private:
  NetworkConnection connection_;
  bool connected_ = false;
};

struct SelectedServer {
  std::string host;
  std::string prefix;
  uint32_t address;
};

// The download server that the board's selection names while the session is connected; nothing
// without the service, on its failure or for the address 0.0.0.0.
std::optional<SelectedServer> AskServerSelection(const NetworkSession& session);

}  // namespace parlen
