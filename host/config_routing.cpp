/*
 * Parses and builds HII configuration text, in which a header of GUID, NAME and PATH is followed
 * by elements of OFFSET, WIDTH and VALUE. Extracting and routing split the text at its headers and
 * look for a handle with the header's device path. Each part then goes to an EFI variable, through
 * the same block conversions that the protocol offers, or to the config access protocol on that
 * handle. The progress pointers point into the caller's own text, which is why it is split and
 * consumed as views.
 */
#include "host/config_routing.h"

#include <algorithm>

#include "host/handles.h"
#include "host/path_bytes.h"
#include "host/pool.h"

namespace parlen::host {
namespace {

using Text = std::u16string_view;

constexpr Text kDigits = u"0123456789abcdef";
constexpr Text kOffsetKey = u"&OFFSET=";

// Takes `key` and the hex digits after it from the front of `text`, as bytes in the order written.
std::optional<Bytes> TakeField(Text& text, Text key) {
  if (!text.starts_with(key)) return std::nullopt;
  // Without a further ampersand, find gives npos, and the count is still so large that substr
  // simply stops at the end of the text.
  const Text digits = text.substr(key.size(), text.find(u'&', key.size()) - key.size());
  Bytes bytes((digits.size() + 1) / 2);
  for (size_t i = 0; i < digits.size(); ++i) {
    const size_t value = kDigits.find(digits[i] >= u'A' ? digits[i] | u' ' : digits[i]);
    if (value == Text::npos) return std::nullopt;
    // An odd number of digits is filled up in front: 123 becomes the bytes 01 23, because its
    // first digit goes to byte 0 and the other two to byte 1.
    uint8_t& byte = bytes[(i + digits.size() % 2) / 2];
    byte = byte << 4 | value;
  }
  // Reached only on success, so a refused field leaves `text` where it was.
  text.remove_prefix(key.size() + digits.size());
  return bytes;
}

std::optional<uint32_t> TakeNumber(Text& text, Text key) {
  const auto bytes = TakeField(text, key);
  if (!bytes || bytes->empty()) return std::nullopt;
  uint64_t number = 0;
  for (const uint8_t byte : *bytes) {
    number = number << 8 | byte;
    // Two numbers of at most 32 bits can be added in a 64-bit size_t without wrapping, which the
    // sums of offset and width rely on.
    if (number > UINT32_MAX) return std::nullopt;
  }
  return number;
}

// Numbers are written with their most significant byte first.
std::u16string NumberText(ByteView little_endian) {
  std::u16string text;
  for (auto byte = little_endian.rbegin(); byte != little_endian.rend(); ++byte) {
    text += {kDigits[*byte >> 4], kDigits[*byte & 0xF]};
  }
  return text;
}

struct Header {
  EFI_GUID guid;
  std::string name;
  Bytes path;
};

std::optional<Header> TakeHeader(Text& text) {
  const auto guid = TakeField(text, u"GUID=");
  const auto name = TakeField(text, u"&NAME=");
  const auto path = TakeField(text, u"&PATH=");
  if (!guid || !name || !path || guid->size() != sizeof(EFI_GUID)) return std::nullopt;
  Header header{*Load<EFI_GUID>(*guid), {}, *path};
  // A character is four digits with its high byte first, so the odd bytes are kept: 00530065 gives
  // "Se".
  for (size_t i = 1; i < name->size(); i += sizeof(char16_t)) header.name += char((*name)[i]);
  return header;
}

struct Range {
  size_t offset;
  size_t width;
};

std::optional<Range> TakeRange(Text& text) {
  Text rest = text;
  const auto offset = TakeNumber(rest, kOffsetKey);
  const auto width = TakeNumber(rest, u"&WIDTH=");
  if (!offset || !width) return std::nullopt;
  // Moved on only when both numbers were read, so half a range is never consumed.
  text = rest;
  return Range{*offset, *width};
}

// Each of the requests or configurations that `text` strings together.
std::vector<Text> SplitAtHeaders(Text text) {
  std::vector<Text> parts;
  // The ampersand is dropped, so the next part starts with its GUID again. What remains is the
  // last part, so even an empty text gives one, and front() is valid.
  for (size_t end; (end = text.find(u"&GUID=")) != Text::npos; text.remove_prefix(end + 1)) {
    parts.push_back(text.substr(0, end));
  }
  parts.push_back(text);
  return parts;
}

EFI_STATUS ReturnText(const std::u16string& text, char16_t** result) {
  *result = Pool::Instance().Duplicate<char16_t>({text.c_str(), text.size() + 1});
  return *result ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

// `request` is left at the first thing that could not be answered.
EFI_STATUS FillRequest(Text& request, ByteView block, std::u16string& answer) {
  const Text whole = request;
  if (!TakeHeader(request)) return EFI_INVALID_PARAMETER;
  answer = whole.substr(0, whole.size() - request.size());
  while (!request.empty()) {
    Text rest = request;
    const auto range = TakeRange(rest);
    // The range was read from a copy, so `request` still stands at the element that failed.
    if (!range) return EFI_INVALID_PARAMETER;
    if (!Holds(block, range->offset, range->width)) return EFI_DEVICE_ERROR;
    answer += request.substr(0, request.size() - rest.size());
    // With the block 01 02 10 00, &OFFSET=0002&WIDTH=0002 is repeated as written and gains
    // &VALUE=0010.
    answer += u"&VALUE=" + NumberText(block.subspan(range->offset, range->width));
    request = rest;
  }
  return EFI_SUCCESS;
}

struct Store {
  size_t size;
  // Only for a store that is an EFI variable.
  std::optional<uint32_t> attributes;
};

template <typename Opcode>
std::optional<Opcode> AsStoreNamed(ByteView opcode, const Header& header) {
  // The name lies behind the opcode's fixed part, so it is read from where the first read ends,
  // and only if the GUID agrees.
  ByteReader in(opcode);
  const auto store = in.Read<Opcode>();
  const bool named = store && store->Guid == header.guid;
  return named && in.ReadTerminatedText<char>() == header.name ? store : std::nullopt;
}

std::optional<Store> FindStore(ByteView forms, const Header& header) {
  ByteReader in(Slice(forms, sizeof(EFI_HII_PACKAGE_HEADER)));
  while (const auto op = Load<EFI_IFR_OP_HEADER>(in.Rest())) {
    const auto opcode = in.Take(op->Length);
    // An opcode of length zero would not move the reader on, and the loop would never end.
    if (!opcode || opcode->empty()) break;
    if (op->OpCode == EFI_IFR_VARSTORE_OP) {
      if (const auto store = AsStoreNamed<EFI_IFR_VARSTORE>(*opcode, header)) {
        return Store{store->Size, std::nullopt};
      }
    } else if (op->OpCode == EFI_IFR_VARSTORE_EFI_OP) {
      if (const auto store = AsStoreNamed<EFI_IFR_VARSTORE_EFI>(*opcode, header)) {
        return Store{store->Size, uint32_t{store->Attributes}};
      }
    }
  }
  return std::nullopt;
}

}  // namespace

// Where a header leads. After FindTarget succeeds, either the store is a variable or `access` is
// set; ExtractOne and RouteOne rely on this when they call `access` without a check.
struct ConfigRouting::Target {
  EFI_GUID guid{};
  std::u16string name;
  std::optional<Store> store;
  EFI_HII_CONFIG_ACCESS_PROTOCOL* access = nullptr;
  bool has_elements = false;

  bool is_variable() const { return store && store->attributes; }
};

// Both arguments are kept by reference and must outlive this object.
ConfigRouting::ConfigRouting(const HiiDatabase& database, EFI_RUNTIME_SERVICES& runtime)
    : EFI_HII_CONFIG_ROUTING_PROTOCOL{}, database_(database), runtime_(runtime) {
  BindMethod<&ConfigRouting::OnExtract>(ExtractConfig);
  BindStatus<EFI_UNSUPPORTED>(ExportConfig);
  BindMethod<&ConfigRouting::OnRoute>(RouteConfig);
  BindMethod<&ConfigRouting::OnBlockToConfig>(BlockToConfig);
  BindMethod<&ConfigRouting::OnConfigToBlock>(ConfigToBlock);
}

EFI_STATUS ConfigRouting::FindTarget(Text request, Target& target) const {
  const auto header = TakeHeader(request);
  if (!header) return EFI_INVALID_PARAMETER;
  target.guid = header->guid;
  target.name.assign(header->name.begin(), header->name.end());
  // TakeHeader has consumed the header, so whatever is left is elements.
  target.has_elements = !request.empty();
  Handles& handles = Handles::Instance();
  for (EFI_HANDLE handle : handles.With(EFI_DEVICE_PATH_PROTOCOL::kGuid)) {
    if (MakePath(NodesOf(handles.Find<EFI_DEVICE_PATH_PROTOCOL>(handle))) != header->path) continue;
    target.access = handles.Find<EFI_HII_CONFIG_ACCESS_PROTOCOL>(handle);
    for (const ByteView forms : database_.FormPackagesOf(handle)) {
      if (!target.store) target.store = FindStore(forms, *header);
    }
    // A buffer store without an access protocol has nobody to answer for it, so the search goes on
    // to further handles with the same path.
    if (target.access || target.is_variable()) return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS ConfigRouting::ReadVariable(const Target& target, Bytes& block) const {
  size_t size = 0;
  const EFI_STATUS status =
      runtime_.GetVariable(target.name.c_str(), &target.guid, nullptr, &size, nullptr);
  // Asked with a size of zero, GetVariable reports the length it needs with this status. Any other
  // status, such as not found, is final.
  if (status != EFI_BUFFER_TOO_SMALL) return status;
  block.resize(size);
  return runtime_.GetVariable(target.name.c_str(), &target.guid, nullptr, &size, block.data());
}

EFI_STATUS ConfigRouting::ExtractOne(std::u16string request, std::u16string& answer) {
  Target target;
  if (const EFI_STATUS status = FindTarget(request, target); Failed(status)) return status;
  // A header alone asks for the whole store: for one of 16 bytes the request gains
  // &OFFSET=0000&WIDTH=0010.
  if (!target.has_elements && target.store) {
    request += u"&OFFSET=0000&WIDTH=" + NumberText(BytesOf(uint16_t(target.store->size)));
  }
  // A variable store is served here even if its handle has an access protocol too.
  if (target.is_variable()) {
    Bytes block;
    Text rest = request;
    const EFI_STATUS status = ReadVariable(target, block);
    return Failed(status) ? status : FillRequest(rest, block, answer);
  }
  const char16_t* progress = nullptr;
  char16_t* result = nullptr;
  const EFI_STATUS status =
      target.access->ExtractConfig(target.access, request.c_str(), &progress, &result);
  if (Failed(status) || !result) return status;
  answer = result;
  // The driver's text was handed over in pool memory, so it is freed once it has been copied.
  return Pool::Instance().Free(result);
}

EFI_STATUS ConfigRouting::RouteOne(const std::u16string& configuration) {
  Target target;
  if (const EFI_STATUS status = FindTarget(configuration, target); Failed(status)) return status;
  const char16_t* progress = nullptr;
  if (!target.is_variable()) {
    return target.access->RouteConfig(target.access, configuration.c_str(), &progress);
  }
  Bytes block;
  // The variable must exist already: the elements overwrite just the bytes they name, and the rest
  // is written back as it was read.
  EFI_STATUS status = ReadVariable(target, block);
  if (Failed(status)) return status;
  size_t size = block.size();
  // On success `size` comes back as the index of the last changed byte, no longer a length, so the
  // write below uses block.size().
  status = OnConfigToBlock(configuration.c_str(), block.data(), &size, &progress);
  if (Failed(status)) return status;
  return runtime_.SetVariable(target.name.c_str(), &target.guid, *target.store->attributes,
                              block.size(), block.data());
}

EFI_STATUS ConfigRouting::OnExtract(const char16_t* request, const char16_t** progress,
                                    char16_t** results) {
  if (!request || !progress || !results) return EFI_INVALID_PARAMETER;
  std::u16string answers;
  for (const Text part : SplitAtHeaders(request)) {
    *progress = part.data();
    std::u16string answer;
    const EFI_STATUS status = ExtractOne(std::u16string(part), answer);
    // Progress stays at the start of the part that failed, and the answers gathered so far are
    // dropped.
    if (Failed(status)) return status;
    answers += answers.empty() ? answer : u'&' + answer;
    *progress += part.size();
  }
  return ReturnText(answers, results);
}

EFI_STATUS ConfigRouting::OnRoute(const char16_t* configuration, const char16_t** progress) {
  if (!configuration || !progress) return EFI_INVALID_PARAMETER;
  for (const Text part : SplitAtHeaders(configuration)) {
    *progress = part.data();
    // Parts routed before a failure stay routed.
    if (const EFI_STATUS status = RouteOne(std::u16string(part)); Failed(status)) return status;
    *progress += part.size();
  }
  return EFI_SUCCESS;
}

// Serves a single request: a second header is not a range, so it ends in EFI_INVALID_PARAMETER
// with progress pointing at it.
EFI_STATUS ConfigRouting::OnBlockToConfig(const char16_t* request, const uint8_t* block,
                                          size_t size, char16_t** configuration,
                                          const char16_t** progress) {
  if (!request || !block || !configuration || !progress) return EFI_INVALID_PARAMETER;
  Text rest = request;
  std::u16string answer;
  const EFI_STATUS status = FillRequest(rest, {block, size}, answer);
  *progress = rest.data();
  return Failed(status) ? status : ReturnText(answer, configuration);
}

EFI_STATUS ConfigRouting::OnConfigToBlock(const char16_t* configuration, uint8_t* block,
                                          size_t* size, const char16_t** progress) {
  if (!configuration || !size || !progress) return EFI_INVALID_PARAMETER;
  Text rest = SplitAtHeaders(configuration).front();
  *progress = configuration;
  if (!TakeHeader(rest)) return EFI_INVALID_PARAMETER;
  size_t needed = 0;
  // Progress moves on only after a whole element, so on an error it points at the start of the
  // faulty one.
  for (*progress = rest.data(); !rest.empty(); *progress = rest.data()) {
    const auto range = TakeRange(rest);
    auto value = TakeField(rest, u"&VALUE=");
    if (!range || !value) return EFI_INVALID_PARAMETER;
    needed = std::max(needed, range->offset + range->width);
    // An element that does not fit is measured but not written, and the walk goes on, so the size
    // reported in the end is enough for them all.
    if (!block || range->offset + range->width > *size) continue;
    std::ranges::reverse(*value);
    // The reversed value has its least significant byte first, so resizing cuts or zero-fills at
    // the significant end: 10 with a width of 2 is stored as 10 00.
    value->resize(range->width);
    std::ranges::copy(*value, block + range->offset);
  }
  if (needed > *size) {
    *size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  // A null block with a size of zero is a way to ask for the size, answered above if there are
  // elements.
  if (!block) return EFI_INVALID_PARAMETER;
  // The UEFI standard has this report the index of the last byte that was changed.
  if (needed) *size = needed - 1;
  return EFI_SUCCESS;
}

}  // namespace parlen::host
