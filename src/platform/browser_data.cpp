#include "platform/browser_data.h"

#include "platform/buffer.h"
#include "platform/config_strings.h"
#include "platform/print.h"
#include "platform/text.h"
#include "platform/variables.h"
#include "uefi/services.h"

namespace parlen {
namespace {

using Routing = EFI_HII_CONFIG_ROUTING_PROTOCOL;

// Config routing wants a header in front of the browser's bare fields; any will do.
constexpr std::u16string_view kConfigHdrTemplate =
    u"GUID=00000000000000000000000000000000&NAME=0000&PATH=00&";

Result<std::u16string> ReadBrowserResponse(EFI_FORM_BROWSER2_PROTOCOL& browser,
                                           const std::u16string& name, const EFI_GUID& guid) {
  size_t size = 0;
  EFI_STATUS status = browser.BrowserCallback(&browser, &size, nullptr, true, &guid, name.c_str());
  // Success without room for an answer means that the browser holds no such variable.
  if (status != EFI_BUFFER_TOO_SMALL) return Error{Failed(status) ? status : EFI_NOT_FOUND};
  auto fields = Buffer<char16_t>::Allocate(size / sizeof(char16_t) + 1);
  if (!fields) return Error{EFI_OUT_OF_RESOURCES};
  status = browser.BrowserCallback(&browser, &size, fields->data(), true, &guid, name.c_str());
  if (Failed(status)) return Error{status};
  return std::u16string(kConfigHdrTemplate) + TextFromBytes(fields->bytes());
}

struct ConfigHeader {
  EFI_GUID guid;
  std::u16string name;
  std::u16string_view fields;  // what follows the path
};

// Takes the keyword and its digits off the front of the text.
std::optional<std::u16string_view> TakeField(std::u16string_view& text,
                                             std::u16string_view keyword) {
  if (!text.starts_with(keyword)) return std::nullopt;
  text.remove_prefix(keyword.size());
  const std::u16string_view digits = text.substr(0, CountHexDigits(text));
  text.remove_prefix(digits.size());
  return digits;
}

// Leaves `progress` at the start, or behind the GUID when it is the name that is malformed.
std::optional<ConfigHeader> ParseHeader(std::u16string_view text, const char16_t** progress) {
  const char16_t* const start = text.data();
  const auto guid = TakeField(text, u"GUID=");
  if (!guid || guid->size() != 2 * sizeof(EFI_GUID)) return std::nullopt;
  *progress = text.data();
  const auto name = TakeField(text, u"&NAME=");
  if (!name || name->size() % (2 * sizeof(char16_t)) != 0 || !TakeField(text, u"&PATH=")) {
    return std::nullopt;
  }
  *progress = start;
  return ConfigHeader{*Load<EFI_GUID>(HexTextToBytes(*guid)), DecodeHexString(*name), text};
}

// Grows the block, keeping its bytes, until the configuration fits.
EFI_STATUS ApplyToBlock(Routing& routing, const char16_t* configuration, Buffer<>& block,
                        const char16_t** progress) {
  for (;;) {
    size_t size = block.size();
    const EFI_STATUS status =
        routing.ConfigToBlock(&routing, configuration, block.data(), &size, progress);
    const bool wants_room = status == EFI_BUFFER_TOO_SMALL || status == EFI_DEVICE_ERROR ||
                            (status == EFI_INVALID_PARAMETER && block.empty());
    if (!wants_room || size <= block.size()) return status;
    if (!block.Resize(size)) return EFI_OUT_OF_RESOURCES;
  }
}

}  // namespace

Result<Bytes> GetBrowserData(std::u16string_view name, const EFI_GUID& guid) {
  auto* const browser = LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>();
  auto* const routing = LocateProtocol<Routing>();
  if (!browser || !routing) return Error{EFI_NOT_FOUND};
  const auto response = ReadBrowserResponse(*browser, std::u16string(name), guid);
  if (!response) return response.error();
  Buffer<> block;
  const char16_t* progress = nullptr;
  if (const EFI_STATUS status = ApplyToBlock(*routing, response->c_str(), block, &progress);
      Failed(status)) {
    return Error{status};
  }
  return Bytes(block.begin(), block.end());
}

EFI_STATUS SetBrowserData(std::u16string_view name, const EFI_GUID& guid, ByteView data) {
  auto* const browser = LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>();
  auto* const routing = LocateProtocol<Routing>();
  if (!browser || !routing) return EFI_NOT_FOUND;
  const std::u16string terminated_name(name);
  const auto current = ReadBrowserResponse(*browser, terminated_name, guid);
  if (!current) return current.status();

  const std::u16string request = RemoveConfigValues(*current);
  char16_t* response = nullptr;
  const char16_t* progress = nullptr;
  const EFI_STATUS status = routing->BlockToConfig(routing, request.c_str(), data.data(),
                                                   data.size(), &response, &progress);
  if (Failed(status)) return status;
  const PoolPtr<char16_t> owner(response);
  size_t size = (TextOrEmpty(response).size() + 1) * sizeof(char16_t);
  return browser->BrowserCallback(browser, &size, response, false, &guid, terminated_name.c_str());
}

EFI_STATUS NvramExtractConfig(const char16_t* request, const char16_t** progress,
                              char16_t** results) {
  if (progress) *progress = request;
  if (!request || !progress || !results) return EFI_INVALID_PARAMETER;
  auto* const routing = LocateProtocol<Routing>();
  if (!routing) return EFI_NOT_FOUND;
  const auto header = ParseHeader(request, progress);
  if (!header) return EFI_INVALID_PARAMETER;
  const auto variable = ReadVariable(header->name, header->guid);
  if (!variable) return variable.status();

  const Bytes& data = variable->data;
  if (header->fields.starts_with(u"&OFFSET=")) {
    return routing->BlockToConfig(routing, request, data.data(), data.size(), results, progress);
  }
  *progress = header->fields.data();
  if (!header->fields.empty()) return EFI_INVALID_PARAMETER;
  const std::u16string whole = UnicodeSPrint(u"%s&OFFSET=0&WIDTH=%x", request, data.size());
  const char16_t* unused = nullptr;
  return routing->BlockToConfig(routing, whole.c_str(), data.data(), data.size(), results, &unused);
}

EFI_STATUS NvramRouteConfig(const char16_t* configuration, const char16_t** progress) {
  if (progress) *progress = configuration;
  if (!configuration || !progress) return EFI_INVALID_PARAMETER;
  auto* const routing = LocateProtocol<Routing>();
  if (!routing) return EFI_NOT_FOUND;
  const auto header = ParseHeader(configuration, progress);
  if (!header) return EFI_INVALID_PARAMETER;
  if (!GetHandleFromConfigPath(configuration)) return EFI_NOT_FOUND;

  const auto stored = ReadVariable(header->name, header->guid);
  if (!stored && stored.status() != EFI_NOT_FOUND) return stored.status();
  auto block = Buffer<>::CopyOf(stored ? ByteView(stored->data) : ByteView());
  if (!block) return EFI_OUT_OF_RESOURCES;
  const EFI_STATUS status = ApplyToBlock(*routing, configuration, *block, progress);
  if (Failed(status)) return status;
  return WriteVariable(header->name, header->guid,
                       stored ? stored->attributes : kStoredRuntimeVariable, block->bytes());
}

}  // namespace parlen
