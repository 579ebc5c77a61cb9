#include "tools/net/skyburn.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "platform/browser_data.h"
#include "platform/calendar.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/hii_strings.h"
#include "platform/network_settings.h"
#include "platform/print.h"
#include "platform/text.h"
#include "platform/variables.h"
#include "resources/string_ids.h"
#include "tools/flash/flash_image.h"
#include "tools/flash/image_checks.h"
#include "tools/net/firmware_download.h"
#include "tools/net/network_session.h"
#include "tools/net/servers.h"
#include "tools/net/update_query.h"
#include "uefi/console.h"
#include "uefi/services.h"
#include "uefi/vendor/network_helper.h"
#include "uefi/vendor/skyburn.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/message_dialog.h"
#include "ui/dialogs/post_boxes.h"
#include "ui/graphical_ui.h"

namespace parlen {
namespace {

constexpr uint64_t kTestKeyTime = Milliseconds(300);
// How long a scheduled run shows why it ended, before the boot goes on.
constexpr uint64_t kUnattendedNoticeTime = Seconds(5);
constexpr size_t kTestNoticeLength = 63;
constexpr int kMonthlyHours = 720;
constexpr int kWeeklyHours = 168;
constexpr char16_t kSkyfetchFile[] = u"Skyfetch";

struct DownloadServer {
  std::string host;
  std::string prefix;  // from the server selection; empty for a row of the table
  uint32_t address = 0;
  uint8_t choice = 0;
};

class ProgressBox {
 public:
  ~ProgressBox() { Close(); }
  static void Close() { CloseFlashProgress(); }
  void Open(EFI_STRING_ID text) { Open(GetOwnString(text)); }
  void Open(const std::u16string& text) {
    OpenFlashProgress(GetOwnString(strings::kSkyburn).c_str(), text.c_str(), 0);
  }
  static void Set(uint32_t percent) { SetFlashProgress(percent); }
};

// Inside setup the user reads a box; a run from the schedule only shows the text for a while,
// for nobody may sit at an unattended machine.
void Report(EFI_STRING_ID text, bool attended) {
  if (attended) {
    ShowMessageBoxByIds(strings::kSkyburn, text, MessageBoxType::kOk);
    return;
  }
  const std::u16string title = GetOwnString(strings::kSkyburn), message = GetOwnString(text);
  if (Failed(ShowInfoBox(title.c_str(), message.c_str(), 0, nullptr))) return;
  if (auto pause = CreateTimerEvent(TimerRelative, kUnattendedNoticeTime)) {
    size_t index = 0;
    EFI_EVENT event = pause->get();
    BootServices().WaitForEvent(1, &event, &index);
  }
  CloseUntimedInfoBox();
}

// A 't' within a moment of the start takes the current release even when it is not newer.
bool AskedForTestMode() {
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL* input = SystemTable().ConIn;
  auto timer = CreateTimerEvent(TimerRelative, kTestKeyTime);
  if (!input || !timer) return false;
  EFI_EVENT events[] = {timer->get(), input->WaitForKey};
  size_t index = 0;
  if (Failed(BootServices().WaitForEvent(2, events, &index)) || index != 1) return false;
  EFI_INPUT_KEY key{};
  return !Failed(input->ReadKeyStroke(input, &key)) && key.UnicodeChar == u't';
}

std::optional<NetConfigData> ReadNetConfig(bool from_setup) {
  std::optional<Bytes> bytes;
  if (from_setup) {
    if (auto edited = GetBrowserData(kNetConfigVariableName, kBoardVariableGuid)) {
      bytes = std::move(*edited);
    }
  }
  if (!bytes) {
    if (auto stored = ReadVariable(kNetConfigVariableName, kBoardVariableGuid)) {
      bytes = std::move(stored->data);
    }
  }
  if (!bytes) return std::nullopt;
  return Load<NetConfigData>(*bytes);
}

// A choice outside the table counts as its second row; the stored choice is left as it is.
DownloadServer ChooseDownloadServer(const NetConfigData& config, NetworkSession& session) {
  constexpr uint8_t kFallback = 1;
  uint8_t choice = config.download_server;
  if (choice == kAutomaticDownloadServer) {
    if (auto selected = AskServerSelection(session)) {
      return {std::move(selected->host), std::move(selected->prefix), selected->address, choice};
    }
  }
  if (choice >= kDownloadServerCount) choice = kFallback;
  return {kDownloadServers[choice].host, "", kDownloadServers[choice].address, choice};
}

std::optional<std::string> DownloadPath(const DownloadServer& server, const std::string& file) {
  std::string path = !server.prefix.empty() ? server.prefix + file
                     : server.choice > 0    ? kMirrorPrefix + file
                                            : file;
  if (path.size() >= kServerPathRoom) return std::nullopt;
  return path;
}

std::u16string DownloadNotice(bool test_mode, uint32_t address) {
  std::u16string notice = GetOwnString(strings::kDownloadingFirmware);
  if (!test_mode) return notice;
  notice = UnicodeSPrint(u"%s (%d.%d.%d.%d)", notice, address & 0xFF, address >> 8 & 0xFF,
                         address >> 16 & 0xFF, address >> 24);
  if (notice.size() > kTestNoticeLength) notice.resize(kTestNoticeLength);
  return notice;
}

bool AskFirmwareUpdate(const std::string& version, const std::string& description) {
  MessageDialogText text{
      .title = GetOwnString(strings::kSkyburn),
      .message = description.empty() ? GetOwnString(strings::kLatestFirmwareUpdate)
                                     : Latin1ToUnicode(description),
      .heading = UnicodeSPrint(GetOwnString(strings::kFirmwareVersionHeading), version.c_str()),
      .indent = 4,
  };
  const auto result = ShowMessageDialog(text, uint32_t(DialogButtonSet::kUpdateCancel));
  return result && *result == 1;
}

std::optional<Volume> FindUsbFileSystem() {
  for (Volume& volume : EnumerateVolumes(true)) {
    if (volume.on_usb) return std::move(volume);
  }
  return std::nullopt;
}

EFI_STATUS SaveImageToUsb(const Volume& volume, ByteView image) {
  const auto root = volume.OpenRoot();
  if (!root) return root.status();
  const std::u16string title = GetOwnString(strings::kSkyburn),
                       text = GetOwnString(strings::kSavingFirmwareToDisk);
  ShowInfoBox(title.c_str(), text.c_str(), 0, nullptr);
  const EFI_STATUS status = WriteWholeFile(*root, kSkyfetchFile, image);
  CloseUntimedInfoBox();
  return status;
}

EFI_STRING_ID RefusalText(ImageVerdict verdict) {
  return ImageRefusalText(verdict == ImageVerdict::kNotThisBoard ? EFI_NOT_FOUND
                                                                 : EFI_INCOMPATIBLE_VERSION);
}

// Returns only when the image is refused, and says why.
void FlashDownloadedImage(ByteView download, bool attended) {
  if (!FlashLibrary() && !ConnectFlashLibrary()) return Report(strings::kNoFlashService, attended);
  const auto image = StripImageTrailer(download);
  if (!image || image->size() != kFirmwareImageSize) {
    return Report(strings::kNotAFirmwareImage, attended);
  }
  // Says itself why it refuses.
  if (Failed(VerifyImageSignature(*image))) return;
  if (const ImageVerdict verdict = CheckImageCompatibility(*image);
      verdict != ImageVerdict::kCompatible) {
    return Report(RefusalText(verdict), attended);
  }
  // A copy on a stick lets the user flash the same image again without the network.
  if (const auto usb = FindUsbFileSystem()) SaveImageToUsb(*usb, *image);
  const EFI_STATUS status =
      FlashImage(*image, GetOwnString(strings::kSkyburn).c_str(), kSkyfetchFile);
  CloseFlashProgress();
  ReportFlashAndReset(status, GetOwnString(strings::kSkyburn));
}

void WriteBackNetConfig(const NetConfigData& config) {
  const auto stored = ReadVariable(kNetConfigVariableName, kBoardVariableGuid);
  if (!stored) return;
  WriteVariable(kNetConfigVariableName, kBoardVariableGuid, stored->attributes, BytesOf(config));
}

void EFIAPI RunSkyburn(EFI_HII_HANDLE, uint8_t from_setup) {
  const bool attended = from_setup != 0;
  const bool test_mode = AskedForTestMode();
  const auto* network = LocateProtocol<NetworkHelperProtocol>();
  if (!network) return Report(strings::kInternetConnectionError, attended);
  const auto config = ReadNetConfig(attended);
  if (!config) return;

  std::optional<Buffer<>> image;
  {
    NetworkSession session(network);
    ProgressBox progress;
    // The progress box goes before a message takes its place.
    const auto fail = [&](EFI_STRING_ID text) {
      progress.Close();
      Report(text, attended);
    };
    progress.Open(strings::kInitializingInternet);
    progress.Set(10);
    EFI_STATUS status = session.Init();
    if (!Failed(status)) {
      progress.Set(20);
      status = session.CreateConnection();
    }
    if (!Failed(status)) {
      progress.Set(40);
      status = session.SetRemote(kUpdateInfoServer.address);
    }
    if (!Failed(status)) {
      progress.Set(50);
      status = session.Connect();
    }
    if (Failed(status)) return fail(strings::kCannotConnectToInternet);
    progress.Set(80);
    const DownloadServer server = ChooseDownloadServer(*config, session);

    progress.Set(100);
    progress.Open(strings::kRetrievingFirmwareInformation);
    const auto latest = QueryLatestFirmware(session.connection(), kUpdateInfoServer.host, test_mode,
                                            ProgressBox::Set);
    if (!latest) {
      if (latest.status() == EFI_UNSUPPORTED) {
        if (attended) fail(strings::kFirmwareUpToDate);
        return;
      }
      return fail(strings::kNoFirmwareUpdateNow);
    }
    session.Close();
    progress.Close();
    if (!AskFirmwareUpdate(latest->version, latest->description)) return;

    const auto path = DownloadPath(server, latest->path);
    const auto escaped = path ? EscapeModelForUrl(*path) : Result<std::string>(Error{EFI_ABORTED});
    progress.Open(DownloadNotice(test_mode, server.address));
    if (Failed(session.SetRemote(server.address)) || Failed(session.Connect())) {
      return fail(strings::kInternetConnectionError);
    }
    auto downloaded =
        escaped ? DownloadFirmware(session.connection(), server.host, *escaped, ProgressBox::Set)
                : Result<Buffer<>>(escaped.error());
    if (!downloaded) return fail(strings::kDownloadIncomplete);
    image = std::move(*downloaded);
  }
  WriteBackNetConfig(*config);
  FlashDownloadedImage(image->bytes(), attended);
}

constexpr SkyburnProtocol kSkyburn{RunSkyburn};

// Hours from a stored moment until now; nothing for a moment that never was.
std::optional<int64_t> HoursSince(const AutoSkyfetch& last, const EFI_TIME& now) {
  if (last.month < 1 || last.month > kMonthsInYear || last.day < 1 ||
      last.day > DaysInMonth(last.year, last.month)) {
    return std::nullopt;
  }
  const int64_t days =
      DayNumber(now.Year, now.Month, now.Day) - DayNumber(last.year, last.month, last.day);
  return days * kHoursInDay + now.Hour - last.hour;
}

}  // namespace

void InstallSkyburnProtocol() {
  if (LocateProtocol<SkyburnProtocol>()) return;
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &kSkyburn);
}

void RunAutoSkyfetchStep() {
  auto stored = ReadVariable(kAutoSkyfetchVariableName, kBoardVariableGuid);
  if (!stored) return;
  auto schedule = Load<AutoSkyfetch>(stored->data);
  if (!schedule) return;
  const auto write = [&] {
    WriteVariable(kAutoSkyfetchVariableName, kBoardVariableGuid, stored->attributes,
                  BytesOf(*schedule));
  };
  const auto mode = AutoSkyfetchMode(schedule->mode);
  if (mode == AutoSkyfetchMode::kOff) {
    if (schedule->year || schedule->month || schedule->day || schedule->hour) {
      schedule->year = schedule->month = schedule->day = schedule->hour = 0;
      write();
    }
    return;
  }
  const auto now = ReadRealTimeClock();
  if (!now) return;
  if (mode == AutoSkyfetchMode::kMonthly || mode == AutoSkyfetchMode::kWeekly) {
    const int64_t period = mode == AutoSkyfetchMode::kMonthly ? kMonthlyHours : kWeeklyHours;
    if (const auto hours = HoursSince(*schedule, *now); hours && *hours < period) return;
  }
  schedule->year = now->Year;
  schedule->month = now->Month;
  schedule->day = now->Day;
  schedule->hour = now->Hour;
  write();
  PrepareFlashScreen();
  RunSkyburn(OwnHiiHandle(), 0);
  StopGraphicalUi();
}

}  // namespace parlen
