#include "tools/net/update_query.h"

#include <algorithm>

namespace parlen {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c | ' ') : c; }

bool StartsWithoutCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char a, char b) { return Lower(a) == Lower(b); });
}

// The position of the next `token` from `from` on, without regard to case; npos when none.
size_t FindWithoutCase(std::string_view text, std::string_view token, size_t from) {
  for (size_t at = from; at < text.size(); ++at) {
    if (StartsWithoutCase(text.substr(at), token)) return at;
  }
  return std::string_view::npos;
}

bool HasControlBytes(std::string_view text) {
  return std::ranges::any_of(text, [](char c) { return uint8_t(c) < 0x20 || c == 0x7F; });
}

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

}  // namespace

ReleaseKind WantedReleaseKind(ByteView defaults) {
  constexpr std::string_view kName = "PlatformLang", kChinese = "zh-chs";
  constexpr size_t kValueOffset = 13;
  const std::string_view text(reinterpret_cast<const char*>(defaults.data()), defaults.size());
  for (size_t at = text.find(kName); at != std::string_view::npos; at = text.find(kName, at + 1)) {
    if (text.substr(at + std::min(kValueOffset, text.size() - at)).starts_with(kChinese)) {
      return ReleaseKind::kChina;
    }
  }
  return ReleaseKind::kNormal;
}

Result<std::string> EscapeModelForUrl(std::string_view text, size_t room) {
  std::string escaped;
  for (const char c : text) {
    if (uint8_t(c) < 0x20 || c == 0x7F) return Error{EFI_ABORTED};
    switch (c) {
      case ' ':
        escaped += "%20";
        break;
      case '+':
        escaped += "%2b";
        break;
      case '(':
        escaped += "%28";
        break;
      case ')':
        escaped += "%29";
        break;
      default:
        escaped += c;
    }
    if (escaped.size() >= room) return Error{EFI_ABORTED};
  }
  return escaped;
}

Result<ReleaseEntry> ParseBiosEntry(std::string_view reply, ReleaseKind kind) {
  constexpr std::string_view kEntry = "<Bios Version=", kType = "Type=",
                             kFile = "<File OS=\"BIOS\"";
  const std::string_view wanted = kind == ReleaseKind::kChina ? "China" : "Normal";
  std::string_view version;
  size_t at = 0;
  for (;;) {
    at = FindWithoutCase(reply, kEntry, at);
    if (at == std::string_view::npos) return Error{EFI_UNSUPPORTED};
    at += kEntry.size();
    const size_t open = reply.find('"', at);
    const size_t close = open == std::string_view::npos ? open : reply.find('"', open + 1);
    if (close == std::string_view::npos) return Error{EFI_UNSUPPORTED};
    version = reply.substr(open + 1, close - open - 1);
    at = close + 1;
    const size_t type = FindWithoutCase(reply, kType, at);
    const size_t quote = type == std::string_view::npos ? type : reply.find('"', type);
    if (quote == std::string_view::npos) return Error{EFI_UNSUPPORTED};
    at = quote + 1;
    if (StartsWithoutCase(reply.substr(at), wanted)) break;
  }
  const size_t file = FindWithoutCase(reply, kFile, at);
  const size_t start = file == std::string_view::npos ? file : reply.find('>', file);
  const size_t end = start == std::string_view::npos ? start : reply.find('<', start + 1);
  if (end == std::string_view::npos) return Error{EFI_UNSUPPORTED};
  const std::string_view path = reply.substr(start + 1, end - start - 1);
  if (!version.empty() && !IsDigitChar(version.front())) version.remove_prefix(1);
  if (version.size() >= kVersionTextRoom || path.size() >= kServerPathRoom ||
      HasControlBytes(version) || HasControlBytes(path)) {
    return Error{EFI_ABORTED};
  }
  return ReleaseEntry{std::string(version), std::string(path)};
}

Result<std::string> ParseDescription(std::string_view reply) {
  const size_t match = FindWithoutCase(reply, "<Description>", 0);
  const size_t start = match == std::string_view::npos ? match : reply.find('>', match);
  const size_t end = start == std::string_view::npos ? start : reply.find('<', start + 1);
  if (end == std::string_view::npos) return Error{EFI_UNSUPPORTED};
  return std::string(reply.substr(start + 1, end - start - 1));
}

std::optional<VersionNumber8> ParseVersionText(std::string_view version) {
  const size_t dot = version.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const auto number = [](std::string_view digits) {
    uint8_t value = 0;
    for (const char c : digits) {
      if (!IsDigitChar(c)) break;
      value = uint8_t(value * 10 + (c - '0'));
    }
    return value;
  };
  return VersionNumber8{number(version.substr(0, dot)), number(version.substr(dot + 1))};
}

namespace {

Result<std::string> BoundedRequest(std::string request) {
  if (request.size() >= kRequestRoom) return Error{EFI_ABORTED};
  return request;
}

}  // namespace

Result<std::string> MakeQueryRequest(std::string_view escaped_model, std::string_view host) {
  if (HasControlBytes(escaped_model) || HasControlBytes(host)) return Error{EFI_ABORTED};
  return BoundedRequest("GET /update/query?Model=" + std::string(escaped_model) +
                        " HTTP/1.1\r\nHost:" + std::string(host) +
                        "\r\nConnection:Keep-Alive\r\n\r\n");
}

Result<std::string> MakeFileRequest(std::string_view method, std::string_view path,
                                    std::string_view host) {
  if (HasControlBytes(path) || HasControlBytes(host)) return Error{EFI_ABORTED};
  return BoundedRequest(std::string(method) + " " + std::string(path) + " HTTP/1.1\r\nHost:" +
                        std::string(host) + "\r\nConnection:Keep-Alive\r\n\r\n");
}

}  // namespace parlen
