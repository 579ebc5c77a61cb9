// The board maker's servers. A board puts its own here; these are those of the virtual PC, whose
// network forwards them to servers on the same machine.
#pragma once

#include <cstdint>

namespace parlen {

struct ServerAddress {
  const char* host;  // for the Host field of requests
  uint32_t address;  // IPv4, the first octet in the low byte
};

constexpr uint32_t Ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  return a | b << 8 | c << 16 | uint32_t(d) << 24;
}

inline constexpr ServerAddress kUpdateInfoServer{"update.parlen.test", Ipv4(10, 0, 2, 100)};
// Downloads from the rows after the first put kMirrorPrefix in front of the path.
inline constexpr ServerAddress kDownloadServers[] = {
    {"download.parlen.test", Ipv4(10, 0, 2, 101)},
    {"mirror1.parlen.test", Ipv4(10, 0, 2, 102)},
    {"mirror2.parlen.test", Ipv4(10, 0, 2, 103)},
    {"mirror3.parlen.test", Ipv4(10, 0, 2, 104)},
};
inline constexpr char kMirrorPrefix[] = "/mirror";

// The driver download asks this server, unless the board's server selection names another; then
// the fallback, with kMirrorPrefix.
inline constexpr ServerAddress kDriverServer{"drivers.parlen.test", Ipv4(10, 0, 2, 110)};
inline constexpr ServerAddress kFallbackDriverServer{"mirror1.parlen.test", Ipv4(10, 0, 2, 102)};

}  // namespace parlen
