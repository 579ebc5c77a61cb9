#include "tools/net/firmware_download.h"

#include <algorithm>

#include "graphics/images/inflate.h"
#include "platform/module_state.h"
#include "platform/nvar_store.h"
#include "platform/variables.h"
#include "tools/net/update_query.h"
#include "uefi/services.h"
#include "uefi/vendor/firmware_id.h"

namespace parlen {
namespace {

// An archive or a member that is larger cannot hold this board's firmware.
constexpr size_t kLargestArchive = 32 << 20;
constexpr size_t kLargestMember = 32 << 20;

// What the service's callbacks reach, which are given only the transfer record.
struct DownloadState {
  PercentShown shown;
  Buffer<> archive;
  size_t filled = 0;
  uint32_t header_skipped = 0;
  bool active = false;
  bool overflowed = false;
};

void EFIAPI ReportDownloadPercent(HttpTransferRecord* record) {
  if (const PercentShown& shown = State<DownloadState>().shown) shown(TransferPercent(*record));
}

// The header is skipped by its count, wherever the pieces cut it; nothing is written past the
// size that HEAD announced.
void EFIAPI CopyDownloadChunk(HttpTransferRecord* record) {
  DownloadState& state = State<DownloadState>();
  if (!state.active || !record->piece) return;
  ByteView piece(record->piece, record->piece_length);
  const uint32_t header = std::min<uint32_t>(
      record->header_bytes - std::min(record->header_bytes, state.header_skipped),
      uint32_t(piece.size()));
  state.header_skipped += header;
  piece = piece.subspan(header);
  if (piece.size() > state.archive.size() - state.filled) {
    state.overflowed = true;
    return;
  }
  std::copy(piece.begin(), piece.end(), state.archive.begin() + state.filled);
  state.filled += piece.size();
}

// Owns the module's download for one call.
class DownloadSession {
 public:
  explicit DownloadSession(const PercentShown& shown) { State<DownloadState>().shown = shown; }
  ~DownloadSession() { State<DownloadState>() = {}; }
};

std::string_view AsText(const uint8_t* bytes, size_t size) {
  return {reinterpret_cast<const char*>(bytes), size};
}

}  // namespace

uint32_t TransferPercent(const HttpTransferRecord& record) {
  const uint64_t total = uint64_t{record.header_bytes} + record.body_bytes;
  return total ? uint32_t(std::min<uint64_t>(uint64_t{record.received} * 100 / total, 100)) : 0;
}

Result<LatestFirmware> QueryLatestFirmware(const NetworkConnection& network, std::string_view host,
                                           bool force, const PercentShown& shown) {
  const auto defaults = ReadVariable(u"StdDefaults", kDefaultsVariableGuid);
  const ReleaseKind kind = defaults ? WantedReleaseKind(defaults->data) : ReleaseKind::kNormal;
  const auto* identity = LocateProtocol<FirmwareIdRecord>();
  if (!identity) return Error{EFI_ABORTED};
  const auto& name = identity->identity.model;
  const std::string_view model(name, std::find(std::begin(name), std::end(name), '\0'));
  const auto escaped = EscapeModelForUrl(model);
  const auto request = escaped ? MakeQueryRequest(*escaped, host) : escaped;
  if (!request) return Error{EFI_ABORTED};

  const DownloadSession session(shown);
  HttpTransferRecord record{};
  uint8_t* reply = nullptr;
  const EFI_STATUS status =
      network.network->Request(network.context, network.connection, request->c_str(), &reply,
                               &record, ReportDownloadPercent);
  const PoolPtr<uint8_t> owner(reply);
  if (Failed(status) || !reply ||
      uint64_t{record.header_bytes} + record.body_bytes != record.received) {
    return Error{EFI_ABORTED};
  }
  const std::string_view text = AsText(reply, record.received);
  auto entry = ParseBiosEntry(text, kind);
  auto description = ParseDescription(text);
  // A reply that names no release is no news of one: it must not read as "up to date".
  if (!entry || !description) return Error{EFI_ABORTED};
  const auto version = ParseVersionText(entry->version);
  if (!version) return Error{EFI_ABORTED};
  const uint8_t running_major = identity->identity.major, running_minor = identity->identity.minor;
  if (!force && (version->major < running_major ||
                 (version->major == running_major && version->minor <= running_minor))) {
    return Error{EFI_UNSUPPORTED};
  }
  return LatestFirmware{std::move(entry->version), std::move(entry->path), std::move(*description)};
}

Result<Buffer<>> DownloadFirmware(const NetworkConnection& network, std::string_view host,
                                  std::string_view path, const PercentShown& shown) {
  const auto archive = DownloadArchive(network, host, path, shown);
  if (!archive) return archive.error();
  return UnzipFirstMember(archive->bytes());
}

Result<Buffer<>> DownloadArchive(const NetworkConnection& network, std::string_view host,
                                 std::string_view path, const PercentShown& shown) {
  const auto head = MakeFileRequest("HEAD", path, host);
  const auto get = MakeFileRequest("GET", path, host);
  if (!head || !get) return Error{EFI_ABORTED};
  HttpTransferRecord record{};
  if (Failed(network.network->Head(network.context, network.connection, head->c_str(), &record))) {
    return Error{EFI_ABORTED};
  }
  if (record.content_length > kLargestArchive) return Error{EFI_ABORTED};
  const DownloadSession session(shown);
  DownloadState& state = State<DownloadState>();
  auto archive = Buffer<>::AllocateUninitialized(record.content_length);
  if (!archive) return Error{EFI_OUT_OF_RESOURCES};
  state.archive = std::move(*archive);
  const uint32_t announced = record.content_length;
  record = {};
  state.active = true;
  const EFI_STATUS status =
      network.network->StreamedRequest(network.context, network.connection, get->c_str(), &record,
                                       ReportDownloadPercent, CopyDownloadChunk);
  state.active = false;
  const PoolPtr<uint8_t> leftover(record.piece);
  if (Failed(status) || state.overflowed || record.content_length != announced ||
      record.body_received != announced || state.filled != announced) {
    return Error{EFI_ABORTED};
  }
  return std::move(state.archive);
}

Result<Buffer<>> UnzipFirstMember(ByteView archive) {
  struct [[gnu::packed]] LocalHeader {
    uint8_t signature[4];
    uint16_t version;
    uint16_t flags;
    uint16_t method;
    uint16_t time;
    uint16_t date;
    uint32_t checksum;
    uint32_t compressed_size;
    uint32_t size;
    uint16_t name_length;
    uint16_t extra_length;
  };
  static_assert(sizeof(LocalHeader) == 30);
  const auto header = Load<LocalHeader>(archive);
  if (!header) return Error{EFI_ABORTED};
  const size_t data = sizeof(LocalHeader) + size_t{header->name_length} + header->extra_length;
  if (data > archive.size() || header->compressed_size > archive.size() - data ||
      header->size > kLargestMember) {
    return Error{EFI_ABORTED};
  }
  auto inflater = Inflater::OpenRaw(archive.subspan(data, header->compressed_size));
  if (!inflater) return inflater.error();
  auto member = Buffer<>::AllocateUninitialized(header->size);
  if (!member) return Error{EFI_OUT_OF_RESOURCES};
  if (!inflater->Read(member->bytes()) || !inflater->IsAtEnd()) return Error{EFI_ABORTED};
  return std::move(*member);
}

}  // namespace parlen
