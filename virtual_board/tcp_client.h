// One TCP connection over the firmware's own TCP4 service, with the address that the firmware
// leases by DHCP. Every wait polls the network and ends at a time-out.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/bytes.h"
#include "platform/events.h"
#include "platform/result.h"
#include "uefi/network.h"

namespace parlen::virtual_board {

// An IPv4 address as the board's services pass it: the first octet in the low byte.
using Ipv4Address = uint32_t;

constexpr Ipv4Address MakeIpv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  return a | b << 8 | c << 16 | uint32_t(d) << 24;
}

class TcpClient {
 public:
  // Times are in units of 100 ns (`Milliseconds`, `Seconds`). Fails with EFI_NOT_FOUND without a
  // network, EFI_NO_MAPPING when no address was leased in time, EFI_TIMEOUT or
  // EFI_CONNECTION_REFUSED. The first connection of a boot waits for the lease (some seconds).
  static Result<std::unique_ptr<TcpClient>> Connect(Ipv4Address address, uint16_t port,
                                                    uint64_t timeout);
  TcpClient(const TcpClient&) = delete;
  TcpClient& operator=(const TcpClient&) = delete;
  // Resets the connection when it still stands.
  ~TcpClient();

  // Sends all of `data`.
  EFI_STATUS Send(ByteView data, uint64_t timeout);
  // Waits for bytes and puts at most `buffer.size()` of them there: their count, or 0 once the
  // peer has closed its side. After a time-out (EFI_TIMEOUT) the connection is gone.
  Result<size_t> Receive(MutableByteView buffer, uint64_t timeout);

 private:
  TcpClient(EFI_HANDLE controller, EFI_HANDLE child, EFI_TCP4_PROTOCOL* tcp, Event done);
  // Polls until the token's event fires; on a time-out the connection is reset.
  EFI_STATUS Wait(const EFI_TCP4_COMPLETION_TOKEN& token, uint64_t timeout);
  EFI_STATUS Wait(const EFI_TCP4_COMPLETION_TOKEN& token, const Event& deadline);
  void Reset();

  EFI_HANDLE controller_;
  EFI_HANDLE child_;
  EFI_TCP4_PROTOCOL* tcp_;
  Event done_;
  bool open_ = true;
};

}  // namespace parlen::virtual_board
