// What the update-information server says of this board's current firmware: the request, and
// the reply scanned as text. Every byte of the reply is outside input: each text is bounded, and
// a server path that would change the request line is refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "platform/result.h"

namespace parlen {

enum class ReleaseKind : uint8_t { kNormal, kChina };

// The room of the texts that go on into requests, with their terminator.
inline constexpr size_t kVersionTextRoom = 40;
inline constexpr size_t kServerPathRoom = 256;
inline constexpr size_t kRequestRoom = 512;

// China releases are wanted when the standard defaults' PlatformLang is "zh-chs".
ReleaseKind WantedReleaseKind(ByteView standard_defaults);

// A blank as %20, '+' as %2b, '(' as %28 and ')' as %29; EFI_ABORTED for control bytes or a
// result that does not fit in `room` bytes with its terminator.
Result<std::string> EscapeModelForUrl(std::string_view text, size_t room = kServerPathRoom);

struct ReleaseEntry {
  std::string version;  // "1.20": the quoted version less one leading non-digit
  std::string path;     // of the release's ZIP archive on the server
};

// The first release of the wanted kind and its archive. EFI_UNSUPPORTED when the reply names
// none; EFI_ABORTED for a version or path that is too long, or a path with control bytes.
Result<ReleaseEntry> ParseBiosEntry(std::string_view reply, ReleaseKind kind);
// The text of the first Description element; EFI_UNSUPPORTED without one.
Result<std::string> ParseDescription(std::string_view reply);

struct VersionNumber8 {
  uint8_t major;
  uint8_t minor;
};
// "major.minor" in decimal, each kept in 8 bits; nothing without a dot.
std::optional<VersionNumber8> ParseVersionText(std::string_view version);

// "GET /update/query?Model=... HTTP/1.1" with the host, for the escaped model name.
Result<std::string> MakeQueryRequest(std::string_view escaped_model, std::string_view host);
// The update's HEAD and GET requests of one path.
Result<std::string> MakeFileRequest(std::string_view method, std::string_view path,
                                    std::string_view host);

}  // namespace parlen
