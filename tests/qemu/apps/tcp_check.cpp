// Fetches a file from the board's update server over the board's TCP client, and tries a server
// that does not answer; prints what came, and when the client gave up.
#include "platform/events.h"
#include "platform/print.h"
#include "uefi/console.h"
#include "uefi/services.h"
#include "virtual_board/tcp_client.h"

namespace parlen {
namespace {

using virtual_board::MakeIpv4;
using virtual_board::TcpClient;

template <typename... Arguments>
void Say(std::u16string_view format, const Arguments&... arguments) {
  const std::u16string line = UnicodeSPrint(format, arguments...) + u";\r\n";
  SystemTable().ConOut->OutputString(SystemTable().ConOut, line.c_str());
}

void Fetch() {
  auto client = TcpClient::Connect(MakeIpv4(10, 0, 2, 100), 80, Seconds(20));
  if (!client) return Say(u"fetch: %r", client.status());
  constexpr char kRequest[] = "GET /tcp_check HTTP/1.1\r\nHost:check\r\nConnection: close\r\n\r\n";
  const EFI_STATUS sent = (*client)->Send(
      {reinterpret_cast<const uint8_t*>(kRequest), sizeof(kRequest) - 1}, Seconds(5));
  // FNV-1a over everything received, header included.
  uint32_t hash = 2166136261;
  size_t total = 0;
  for (;;) {
    static uint8_t buffer[3000];
    const auto received = (*client)->Receive(buffer, Seconds(5));
    if (!received) return Say(u"fetch: receive %r after %d", received.status(), total);
    if (*received == 0) break;
    for (const uint8_t byte : std::span(buffer, *received)) hash = (hash ^ byte) * 16777619;
    total += *received;
  }
  Say(u"fetch: sent %r, received %d bytes, hash %08x", sent, total, hash);
}

// Timed on the firmware's own timer, as the client's deadline is: on a busy host that timer falls
// behind the real-time clock.
void NoServer() {
  auto early = CreateTimerEvent(TimerRelative, Seconds(2));
  auto late = CreateTimerEvent(TimerRelative, Seconds(6));
  if (!early || !late) return Say(u"no server: no timer");
  auto client = TcpClient::Connect(MakeIpv4(10, 0, 2, 99), 80, Seconds(3));
  Say(u"no server: %r, 2 s passed %d, 6 s passed %d", client.status(), early->Check(),
      late->Check());
}

}  // namespace
}  // namespace parlen

using namespace parlen;

extern "C" EFI_STATUS EFIAPI TestImageEntry(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  InitLibrary(image, system_table);
  Fetch();
  NoServer();
  Fetch();
  return EFI_SUCCESS;
}
