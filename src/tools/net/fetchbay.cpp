#include "tools/net/fetchbay.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/browser_data.h"
#include "platform/files.h"
#include "platform/hii_strings.h"
#include "platform/module_state.h"
#include "platform/network_settings.h"
#include "platform/print.h"
#include "platform/text.h"
#include "resources/string_ids.h"
#include "tools/net/download_store.h"
#include "tools/net/firmware_download.h"
#include "tools/net/network_session.h"
#include "tools/net/servers.h"
#include "tools/progress_box.h"
#include "uefi/services.h"
#include "uefi/vendor/firmware_id.h"
#include "uefi/vendor/post_services.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/selection_popup.h"

namespace parlen {
namespace {

constexpr size_t kLargestQuery = 200;
constexpr size_t kLargestFileRequest = 400;
constexpr size_t kLargestList = 4 << 20;
constexpr char kSetupFolder[] = "/setup";
constexpr char16_t kLanDriverFile[] = u"LanDriver.zip";
constexpr char16_t kSataPackageFile[] = u"SATAFLOPPY.zip";
constexpr std::string_view kFloppyPackage = "Floppy_RSTe";
constexpr std::u16string_view kNameMargin = u"                ";

enum ErrorClass : uint16_t { kNoUpdate, kNetworkFailed, kNoDisk, kDownloadFailed };

constexpr EFI_STRING_ID kErrorTexts[] = {strings::kNoDriversUpdate, strings::kNetworkConnectionFail,
                                         strings::kNoSupportedDisk, strings::kDownloadError};

struct Failure {
  ErrorClass kind;
  uint8_t code;
};

// The one progress box of a run, with the megabytes of the whole download.
class DownloadProgress : public ProgressBox {
 public:
  void Open(std::u16string text) {
    ProgressBox::Open(GetOwnString(strings::kFetchbay), std::move(text), MessageBoxType::kProgress);
  }
  void Set(uint32_t percent) { SetPercent(percent); }
  void ShowMegabytes(std::u16string_view file, uint64_t done, uint64_t total) {
    if (is_open()) {
      SetText(
          UnicodeSPrint(u"%s (%dMB of %dMB)", file, uint32_t(done >> 20), uint32_t(total >> 20)));
    }
  }
};

struct FetchbayState {
  DriverDownloadProtocol protocol{};
  std::vector<std::string> added_names;  // what the table's added rows point to
  // While a file arrives.
  DownloadProgress progress;
  std::optional<DownloadStore> store;
  std::u16string file_name;
  uint64_t total = 0;    // of the whole download, 0 when no megabytes are shown
  uint64_t earlier = 0;  // bytes of the files before this one
};

FetchbayState& Fetchbay() { return State<FetchbayState>(); }

uint32_t Percent(uint64_t part, uint64_t whole) {
  return whole ? uint32_t(std::min<uint64_t>(part * 100 / whole, 100)) : 0;
}

void EFIAPI ReportRequestProgress(HttpTransferRecord* record) {
  Fetchbay().progress.Set(TransferPercent(*record));
  Fetchbay().progress.Tick();
}

void EFIAPI ReportFileDownloadProgress(HttpTransferRecord* record) {
  FetchbayState& state = Fetchbay();
  state.progress.Set(Percent(uint64_t{record->body_received} + record->header_bytes,
                             uint64_t{record->content_length} + record->header_bytes));
  if (state.total) {
    state.progress.ShowMegabytes(state.file_name, state.earlier + record->body_received,
                                 state.total);
  }
  state.progress.Tick();
}

void EFIAPI StoreDownloadChunk(HttpTransferRecord* record) {
  if (Fetchbay().store) Fetchbay().store->Take(*record);
}

std::string EscapeBlanks(std::string_view text) {
  std::string escaped;
  for (const char c : text) c == ' ' ? escaped += "%20" : escaped += c;
  return escaped;
}

bool HasControlBytes(std::string_view text) {
  return std::ranges::any_of(text, [](char c) { return uint8_t(c) < 0x20 || c == 0x7F; });
}

// The exchanges of one run with the driver server.
class DriverServer {
 public:
  explicit DriverServer(const NetworkHelperProtocol* network) : session_(network) {}

  EFI_STATUS Start() {
    EFI_STATUS status = session_.Init();
    if (!Failed(status)) status = session_.CreateConnection();
    return status;
  }

  // The server that the board's selection names, or the fallback.
  EFI_STATUS Select() {
    if (EFI_STATUS status = session_.SetRemote(kDriverServer.address); Failed(status))
      return status;
    if (EFI_STATUS status = session_.Connect(); Failed(status)) return status;
    host_ = kFallbackDriverServer.host;
    prefix_ = kMirrorPrefix;
    address_ = kFallbackDriverServer.address;
    if (const auto selected = AskServerSelection(session_)) {
      host_ = selected->host;
      prefix_ = selected->prefix;
      address_ = selected->address;
    }
    session_.Close();
    return EFI_SUCCESS;
  }

  // The update query of the model, asked of the driver server itself.
  Result<std::string> QueryDriverList(std::string_view model) {
    const std::string request = "GET /update/query?Model=" + EscapeBlanks(model) +
                                " HTTP/1.1\r\nHost:" + kUpdateInfoServer.host +
                                "\r\nConnection:Keep-Alive\r\n\r\n";
    if (request.size() > kLargestQuery || HasControlBytes(model)) return Error{EFI_ABORTED};
    return WholeReply(kDriverServer.address, request);
  }

  // The reply to a GET of the path on the chosen server.
  Result<std::string> Fetch(std::string_view path) {
    const auto request = FileRequest("GET", path);
    if (!request) return request.error();
    return WholeReply(address_, *request);
  }

  // The length that the server announces for the path; 0 when it does not say.
  uint64_t ContentLength(std::string_view path) {
    const auto request = FileRequest("HEAD", path);
    HttpTransferRecord record{};
    if (!request || Failed(Exchange([&] {
          const NetworkConnection& network = session_.connection();
          return network.network->Head(network.context, network.connection, request->c_str(),
                                       &record);
        }))) {
      return 0;
    }
    return record.content_length;
  }

  // The file at the path into the store under `name`.
  EFI_STATUS Download(std::string_view path, std::u16string_view name) {
    FetchbayState& state = Fetchbay();
    const auto request = FileRequest("GET", path);
    if (!request) return EFI_ABORTED;
    if (const EFI_STATUS status = state.store->Begin(name); Failed(status)) return status;
    state.file_name = name;
    HttpTransferRecord record{};
    const EFI_STATUS status = Exchange([&] {
      const NetworkConnection& network = session_.connection();
      return network.network->StreamedRequest(network.context, network.connection, request->c_str(),
                                              &record, ReportFileDownloadProgress,
                                              StoreDownloadChunk);
    });
    const PoolPtr<uint8_t> leftover(record.piece);
    const bool complete = !Failed(status) && record.body_received == record.content_length;
    const EFI_STATUS stored = state.store->Finish(complete);
    state.earlier += record.body_received;
    if (Failed(status)) return status;
    return stored;
  }

 private:
  Result<std::string> FileRequest(std::string_view method, std::string_view path) const {
    const std::string escaped = EscapeBlanks(path);
    const std::string request = std::string(method) + " " + prefix_ + escaped +
                                " HTTP/1.1\r\nHost: " + host_ + "\r\nConnection: Close\r\n\r\n";
    if (request.size() > kLargestFileRequest || HasControlBytes(path)) return Error{EFI_ABORTED};
    return request;
  }

  template <typename Call>
  EFI_STATUS Exchange(Call call) {
    if (EFI_STATUS status = session_.SetRemote(address_); Failed(status)) return status;
    if (EFI_STATUS status = session_.Connect(); Failed(status)) return status;
    const EFI_STATUS status = call();
    session_.Close();
    return status;
  }

  Result<std::string> WholeReply(uint32_t address, const std::string& request) {
    if (EFI_STATUS status = session_.SetRemote(address); Failed(status)) return Error{status};
    if (EFI_STATUS status = session_.Connect(); Failed(status)) return Error{status};
    HttpTransferRecord record{};
    uint8_t* reply = nullptr;
    const NetworkConnection& network = session_.connection();
    const EFI_STATUS status =
        network.network->Request(network.context, network.connection, request.c_str(), &reply,
                                 &record, ReportRequestProgress);
    const PoolPtr<uint8_t> owner(reply);
    session_.Close();
    if (Failed(status) || !reply || record.received > kLargestList ||
        uint64_t{record.header_bytes} + record.body_bytes != record.received) {
      return Error{EFI_ABORTED};
    }
    return std::string(reinterpret_cast<const char*>(reply), record.received);
  }

  NetworkSession session_;
  std::string host_;
  std::string prefix_;
  uint32_t address_ = 0;
};

EFI_STATUS ShowDownloadError(Failure failure, EFI_STATUS status) {
  Fetchbay().progress.Close();
  const std::u16string text = UnicodeSPrint(
      u"%s (Error code:%d)", GetOwnString(kErrorTexts[failure.kind]), uint32_t(failure.code));
  static_cast<void>(
      ShowTextMessageBox(GetOwnString(strings::kFetchbay), text, MessageBoxType::kOk));
  return Failed(status) ? status : EFI_ABORTED;
}

std::optional<size_t> ChooseOperatingSystem(const std::vector<DownloadFileEntry>& list) {
  FetchbayState& state = Fetchbay();
  const std::vector<size_t> rows =
      CountOperatingSystems(state.protocol.os_table, state.added_names, list);
  if (rows.empty()) return std::nullopt;
  std::vector<ListItem> items;
  for (const size_t row : rows)
    items.push_back({Latin1ToUnicode(state.protocol.os_table[row].name), row});
  const auto chosen = RunSelectionPopup(GetOwnString(strings::kSelectOperatingSystem), items);
  if (!chosen) return std::nullopt;
  return *chosen;
}

// A volume whose disk tells no name is a general one: its partition number alone says nothing.
std::u16string DescribeVolume(const Volume& volume) {
  if (volume.path.empty() || DiskName(volume.handle, volume.path).empty()) {
    return GetOwnString(strings::kGeneralFileSystem);
  }
  return volume.name;
}

// The index of the chosen volume; `EFI_ABORTED` when the user cancelled the choice.
Result<size_t> ChooseTargetVolume(const std::vector<Volume>& volumes) {
  std::vector<ListItem> items;
  for (size_t index = 0; index < volumes.size(); ++index) {
    items.push_back({DescribeVolume(volumes[index]), index});
  }
  return RunSelectionPopup(GetOwnString(strings::kSelectWhereToSave), items);
}

// A file is for the chosen system when it was counted into its row.
bool SameSystem(const DownloadFileEntry& entry, size_t row) {
  return entry.os && OperatingSystemRow(Fetchbay().protocol.os_table, *entry.os) == row;
}

bool IsFloppyPackage(std::string_view path) {
  const std::string name = UnicodeToAscii(StoredFileName(path));
  for (size_t at = 0; at + kFloppyPackage.size() <= name.size(); ++at) {
    if (StartsWithoutCase(std::string_view(name).substr(at), kFloppyPackage)) return true;
  }
  return false;
}

// One run; every way out gives back the network, the lists and the store.
class DownloadRun {
 public:
  ~DownloadRun() {
    FetchbayState& state = Fetchbay();
    state.progress.Close();
    state.store.reset();
    state.total = state.earlier = 0;
  }

  // Steps shared by both downloads: the lists of the board's model, the system and the disk.
  EFI_STATUS Prepare(std::string_view kind) {
    if (!LocateProtocol<PostServicesProtocol>())
      return ShowDownloadError({kNoUpdate, 0}, EFI_NOT_FOUND);
    const auto* identity = LocateProtocol<FirmwareIdRecord>();
    if (!identity) return ShowDownloadError({kNoUpdate, 1}, EFI_NOT_FOUND);
    const auto& name = identity->identity.model;
    const std::string model(name, std::find(std::begin(name), std::end(name), '\0'));

    FetchbayState& state = Fetchbay();
    state.progress.Open(GetOwnString(strings::kInitializingInternet));
    const auto* network = LocateProtocol<NetworkHelperProtocol>();
    if (!GetBrowserData(kNetConfigVariableName, kBoardVariableGuid) || !network) {
      return ShowDownloadError({kNetworkFailed, 2}, EFI_NOT_FOUND);
    }
    state.progress.Set(10);
    server_.emplace(network);
    if (EFI_STATUS status = server_->Start(); Failed(status)) {
      return ShowDownloadError({kNetworkFailed, 2}, status);
    }
    state.progress.Set(30);
    if (EFI_STATUS status = server_->Select(); Failed(status)) {
      return ShowDownloadError({kNetworkFailed, uint8_t(status)}, status);
    }
    state.progress.Set(50);
    const auto drivers = server_->QueryDriverList(model);
    if (!drivers) return ShowDownloadError({kNoUpdate, 3}, drivers.status());
    state.progress.Set(70);
    const auto catalog = server_->Fetch("/setup/Catalog.xml");
    state.progress.Set(90);
    auto packages = ParseDriverList(kind, *drivers);
    if (!packages) return ShowDownloadError({kNoUpdate, 5}, packages.status());
    packages_ = std::move(*packages);
    // A failed fetch of the catalogue is no list at all.
    auto setup = catalog ? ParseModelFiles(*catalog, model)
                         : Result<std::vector<DownloadFileEntry>>(catalog.error());
    if (!setup) return ShowDownloadError({kNoUpdate, 6}, setup.status());
    setup_files_ = std::move(*setup);
    state.progress.Close();

    const auto row = ChooseOperatingSystem(packages_);
    if (!row) return EFI_ABORTED;
    os_row_ = *row;
    const std::vector<Volume> volumes = EnumerateVolumes(true);
    if (volumes.empty()) return ShowDownloadError({kNoDisk, 7}, EFI_UNSUPPORTED);
    const auto volume = ChooseTargetVolume(volumes);
    // A cancelled choice, like that of the system, is the user's and needs no message.
    if (!volume && volume.status() == EFI_ABORTED) return EFI_ABORTED;
    if (!volume) return ShowDownloadError({kNoDisk, 7}, volume.status());
    auto root = volumes[*volume].OpenRoot();
    if (!root) return ShowDownloadError({kNoDisk, 7}, root.status());
    auto store = DownloadStore::Open(*root);
    if (!store) return ShowDownloadError({kNoDisk, 7}, store.status());
    state.store.emplace(std::move(*store));
    return EFI_SUCCESS;
  }

  EFI_STATUS DownloadLan() {
    FetchbayState& state = Fetchbay();
    for (const auto& file : setup_files_)
      state.total += server_->ContentLength(kSetupFolder + file.path);
    const auto lan = std::ranges::find_if(
        packages_, [&](const auto& entry) { return SameSystem(entry, os_row_); });
    if (lan != packages_.end()) state.total += server_->ContentLength(lan->path);
    for (const auto& file : setup_files_) {
      const std::u16string name = StoredFileName(file.path);
      state.progress.Open(name + std::u16string(kNameMargin));
      if (EFI_STATUS status = server_->Download(kSetupFolder + file.path, name); Failed(status)) {
        return ShowDownloadError({kDownloadFailed, 9}, status);
      }
    }
    if (lan == packages_.end()) return EFI_SUCCESS;
    state.progress.Open(std::u16string(kLanDriverFile) + std::u16string(kNameMargin));
    if (EFI_STATUS status = server_->Download(lan->path, kLanDriverFile); Failed(status)) {
      return ShowDownloadError({kDownloadFailed, 8}, status);
    }
    return EFI_SUCCESS;
  }

  EFI_STATUS DownloadPackages(std::string_view kind) {
    FetchbayState& state = Fetchbay();
    std::vector<const DownloadFileEntry*> chosen;
    for (const auto& entry : packages_) {
      if (SameSystem(entry, os_row_) && !IsFloppyPackage(entry.path)) chosen.push_back(&entry);
    }
    for (const auto* entry : chosen) state.total += server_->ContentLength(entry->path);
    bool first = true;
    for (const auto* entry : chosen) {
      // Only the first package of the SATA driver has the name that its installer looks for.
      const std::u16string name = first && EqualWithoutCase(kind, "sata")
                                      ? std::u16string(kSataPackageFile)
                                      : StoredFileName(entry->path);
      first = false;
      state.progress.Open(name + std::u16string(kNameMargin));
      if (EFI_STATUS status = server_->Download(entry->path, name); Failed(status)) {
        return ShowDownloadError({kDownloadFailed, 8}, status);
      }
    }
    return EFI_SUCCESS;
  }

 private:
  std::optional<DriverServer> server_;
  std::vector<DownloadFileEntry> packages_;
  std::vector<DownloadFileEntry> setup_files_;
  size_t os_row_ = 0;
};

EFI_STATUS EFIAPI DownloadLanDriver() {
  DownloadRun run;
  if (EFI_STATUS status = run.Prepare("LAN"); Failed(status)) return status;
  return run.DownloadLan();
}

EFI_STATUS EFIAPI DownloadStorageDriver(const char* kind) {
  if (!kind) return EFI_INVALID_PARAMETER;
  DownloadRun run;
  if (EFI_STATUS status = run.Prepare(kind); Failed(status)) return status;
  return run.DownloadPackages(kind);
}

constexpr const char* kPresetSystems[] = {
    "Windows 8",  "Windows 8 64bit",  "Windows 7",     "Windows 7 64bit",
    "Windows XP", "Windows XP 64bit", "Windows Vista", "Windows Vista 64bit",
};

}  // namespace

std::optional<size_t> OperatingSystemRow(const OsTable& table, std::string_view os) {
  if (os.empty()) return std::nullopt;
  for (size_t row = 0; row < std::size(table); ++row) {
    if (table[row].name && EqualWithoutCase(table[row].name, os)) return row;
  }
  return std::nullopt;
}

std::vector<size_t> CountOperatingSystems(OsTable& table, std::vector<std::string>& added_names,
                                          const std::vector<DownloadFileEntry>& list) {
  std::vector<bool> listed(std::size(table));
  for (const auto& entry : list) {
    if (!entry.os || entry.os->empty()) continue;
    std::optional<size_t> row = OperatingSystemRow(table, *entry.os);
    if (!row) {
      const auto free =
          std::ranges::find_if(table, [](const OsTableRow& each) { return !each.name; });
      if (free == std::end(table)) continue;
      free->name = added_names.emplace_back(*entry.os).c_str();
      row = free - std::begin(table);
    }
    if (table[*row].count < UINT8_MAX) ++table[*row].count;
    listed[*row] = true;
  }
  std::vector<size_t> shown;
  for (size_t row = 0; row < std::size(table); ++row) {
    if (listed[row]) shown.push_back(row);
  }
  return shown;
}

void InstallDriverDownloadProtocol() {
  if (LocateProtocol<DriverDownloadProtocol>()) return;
  DriverDownloadProtocol& protocol = Fetchbay().protocol;
  // The table points into the added names, which may therefore never move.
  Fetchbay().added_names.reserve(DriverDownloadProtocol::kOsRows);
  protocol.DownloadLanDriver = DownloadLanDriver;
  protocol.DownloadStorageDriver = DownloadStorageDriver;
  for (size_t row = 0; row < std::size(kPresetSystems); ++row)
    protocol.os_table[row].name = kPresetSystems[row];
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &protocol);
}

}  // namespace parlen
