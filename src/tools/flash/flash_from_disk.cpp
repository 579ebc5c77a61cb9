#include "tools/flash/flash_from_disk.h"

#include <algorithm>
#include <memory>

#include "board/board_support.h"
#include "board/flash_support.h"
#include "board/password_gate.h"
#include "boot/flow_state.h"
#include "graphics/pointer.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/hii_strings.h"
#include "platform/post_state.h"
#include "platform/print.h"
#include "platform/text.h"
#include "platform/variables.h"
#include "resources/string_ids.h"
#include "tools/flash/flash_image.h"
#include "tools/flash/flash_requests.h"
#include "tools/flash/image_checks.h"
#include "tools/flash/image_list_dialog.h"
#include "uefi/console.h"
#include "uefi/services.h"
#include "uefi/storage.h"
#include "uefi/vendor/firmware_id.h"
#include "ui/dialogs/message_box.h"
#include "ui/draw_pass.h"
#include "ui/graphical_ui.h"

namespace parlen {
namespace {

constexpr size_t kSmallestRomFile = 0x1000000;
constexpr size_t kShownPathLength = 46;
constexpr size_t kLongestShownName = 45;
constexpr size_t kScanBoxWidth = 47;
constexpr uint64_t kSystemAttribute = 0x04;
constexpr uint64_t kFirstAbortPoll = Milliseconds(500);
constexpr uint64_t kAbortPollPeriod = Milliseconds(200);

// The names a ROM file of this board may begin with: its model name and its project code.
std::vector<std::u16string> NamePrefixes() {
  std::vector<std::u16string> prefixes;
  if (const auto* record = LocateProtocol<FirmwareIdRecord>()) {
    const std::string_view model(record->identity.model, sizeof(record->identity.model));
    const std::string_view name = model.substr(0, model.find('\0'));
    prefixes.emplace_back(name.begin(), name.end());
  }
  prefixes.emplace_back(kProjectCode);
  return prefixes;
}

char16_t Folded(char16_t letter) {
  return letter >= u'a' && letter <= u'z' ? static_cast<char16_t>(letter - u'a' + u'A') : letter;
}

bool BeginsWith(std::u16string_view name, std::u16string_view prefix) {
  return name.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), name.begin(),
                    [](char16_t a, char16_t b) { return Folded(a) == Folded(b); });
}

bool IsRemovable(EFI_HANDLE volume) {
  const auto* block = HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(volume);
  return block && block->Media && block->Media->RemovableMedia;
}

// Large reads are fallible, so that a file too large for the pool is only skipped.
Result<Buffer<>> ReadAt(const File& file, uint64_t position, size_t size) {
  auto bytes = Buffer<>::AllocateUninitialized(size);
  if (!bytes) return Error{EFI_OUT_OF_RESOURCES};
  if (const EFI_STATUS status = file.SetPosition(position); Failed(status)) return Error{status};
  const auto read = file.Read(bytes->bytes());
  if (!read) return read.error();
  if (*read != size) return Error{EFI_END_OF_FILE};
  return std::move(*bytes);
}

// Reads only what the checks look at: the trailer, a capsule header and the top 2 MiB.
Result<uint32_t> InspectRomFile(const File& file, uint64_t size) {
  uint64_t start = 0;
  uint64_t length = size;
  if (size != kFirmwareImageSize) {
    auto tail = ReadAt(file, size - sizeof(RomFileTrailer), sizeof(RomFileTrailer));
    if (!tail) return tail.error();
    const auto trailer = Load<RomFileTrailer>(tail->bytes());
    const auto image_start = trailer ? ImageStartFromTrailer(*trailer, size) : std::nullopt;
    if (!image_start) return Error{EFI_NOT_FOUND};
    start = *image_start;
    length = size - sizeof(RomFileTrailer) - start;
  }
  auto head = ReadAt(file, start, kCapsuleImageOffset + sizeof(uint16_t));
  if (!head) return head.error();
  if (Load<EFI_GUID>(head->bytes()) == kCapsuleHeaderGuid) {
    const uint16_t offset = *Load<uint16_t>(head->bytes(), kCapsuleImageOffset);
    if (offset > length) return Error{EFI_NOT_FOUND};
    start += offset;
    length -= offset;
  }
  if (length != kFirmwareImageSize) return Error{EFI_BAD_BUFFER_SIZE};
  auto top = ReadAt(file, start + kImageTopOffset, kFirmwareImageSize - kImageTopOffset);
  if (!top) return top.error();
  uint32_t version = 0;
  if (JudgeImageVersion(ReadImageTopVersion(top->bytes()), &version) != ImageVerdict::kCompatible) {
    return Error{EFI_NOT_FOUND};
  }
  return version;
}

class ImageScan {
 public:
  ImageScan(const std::function<void(std::u16string_view)>& show_path,
            const std::function<bool()>& aborted)
      : show_path_(show_path), aborted_(aborted), prefixes_(NamePrefixes()) {}

  std::vector<FoundImage> found;

  void SearchVolume(EFI_HANDLE volume) {
    auto root = OpenRootDirectory(volume);
    if (root) Search(volume, *root, u"\\", IsRemovable(volume));
  }

 private:
  bool Aborted() const { return aborted_ && aborted_(); }
  void Show(std::u16string_view path) const {
    if (show_path_) show_path_(path);
  }

  bool NameMatches(std::u16string_view name) const {
    return std::ranges::any_of(prefixes_,
                               [&](const auto& prefix) { return BeginsWith(name, prefix); });
  }

  void Search(EFI_HANDLE volume, const File& folder, const std::u16string& path, bool removable) {
    auto entries = folder.List();
    if (!entries) return;
    for (const FileInfo& entry : *entries) {
      if (Aborted() || found.size() >= kMostFoundImages) return;
      if (entry.IsHidden() || (entry.record.Attribute & kSystemAttribute) ||
          entry.name.starts_with(u'.')) {
        continue;
      }
      const std::u16string child = JoinPath(path, entry.name);
      if (entry.IsFolder()) {
        // Fixed disks are searched at their root only.
        if (path == u"\\" && !removable) continue;
        auto sub = folder.Open(entry.name, FileMode::kRead);
        if (!sub) continue;
        Show(child);
        Search(volume, *sub, child, removable);
        continue;
      }
      Show(child);
      if (!NameMatches(entry.name) || entry.size() < kSmallestRomFile ||
          entry.size() > kLargestRomFile) {
        continue;
      }
      auto file = folder.Open(entry.name, FileMode::kRead);
      if (!file) return;  // An unreadable file ends its folder.
      auto version = InspectRomFile(*file, entry.size());
      if (!version) {
        if (version.status() == EFI_DEVICE_ERROR || version.status() == EFI_END_OF_FILE) return;
        continue;
      }
      found.push_back({volume, child, MakeImageLabel(child, *version), *version});
    }
  }

  const std::function<void(std::u16string_view)>& show_path_;
  const std::function<bool()>& aborted_;
  std::vector<std::u16string> prefixes_;
};

// The box that shows what is being searched, with Esc to stop. Esc is looked for by a timer, so
// that it is seen while a large file is read; the timer only reads a key and sets the flag.
class ScanBox {
 public:
  ScanBox()
      : box_(GetOwnString(strings::kBurnway), std::u16string(kScanBoxWidth, u' '),
             MessageBoxType::kNoButtons) {
    DrawAndCompose(box_);
    if (auto timer = CreateTimerEvent(TimerRelative, kFirstAbortPoll, [this] { PollAbortKey(); })) {
      poll_ = std::move(*timer);
    }
  }

  void Show(std::u16string_view path) {
    const std::u16string text = FitScanPath(path, shown_);
    if (text == shown_) return;
    shown_ = text;
    box_.SetText(shown_);
    DrawAndCompose(box_);
  }

  // Esc ends the scan; the images found so far are kept.
  bool Aborted() const { return aborted_; }

 private:
  void PollAbortKey() {
    EFI_SIMPLE_TEXT_INPUT_PROTOCOL* input = SystemTable().ConIn;
    EFI_INPUT_KEY key{};
    if (input && !Failed(input->ReadKeyStroke(input, &key)) && key.ScanCode == SCAN_ESC) {
      aborted_ = true;
    }
    if (!aborted_) poll_.SetTimer(TimerRelative, kAbortPollPeriod);
  }

  MessageBox box_;
  std::u16string shown_;
  volatile bool aborted_ = false;
  Event poll_;
};

void ShowBurnwayMessage(EFI_STRING_ID text) {
  (void)ShowTextMessageBox(GetOwnString(strings::kBurnway), GetOwnString(text),
                           MessageBoxType::kOk);
}

bool Confirmed(const FoundImage& image) {
  const std::u16string question = UnicodeSPrint(GetOwnString(strings::kConfirmUpdate), image.label);
  const auto answer = ShowTextMessageBox(GetOwnString(strings::kBurnway), question,
                                         MessageBoxType::kYesNoDefaultNo);
  return answer && *answer == kFirstButton;
}

}  // namespace

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name) {
  std::u16string path(folder);
  if (folder != u"\\") path += u'\\';
  path += name;
  for (size_t at; (at = path.find(u"\\.\\")) != std::u16string::npos;) path.erase(at, 2);
  for (size_t at; (at = path.find(u"\\..")) != std::u16string::npos && at + 3 < path.size();) {
    const size_t start = at == 0 ? 0 : path.rfind(u'\\', at - 1);
    path.erase(start == std::u16string::npos ? 0 : start,
               at + 3 - (start == std::u16string::npos ? 0 : start));
  }
  return path;
}

std::u16string FitScanPath(std::u16string_view path, std::u16string_view shown) {
  if (path.size() <= kShownPathLength) return std::u16string(path);
  const size_t last = path.rfind(u'\\');
  const std::u16string_view tail = path.substr(last == std::u16string_view::npos ? 0 : last);
  // A name that leaves no room for the front and the dots is not shown.
  if (tail.size() > kLongestShownName - 2) return std::u16string(shown);
  const size_t front = kShownPathLength - tail.size() - 3;
  return std::u16string(path.substr(0, front)) + u"..." + std::u16string(tail);
}

Result<std::vector<FoundImage>> ScanDisksForImages(
    const std::function<void(std::u16string_view)>& show_path,
    const std::function<bool()>& aborted) {
  const auto volumes = FindFileSystems();
  if (!volumes) return volumes.error();
  if (volumes->empty()) return Error{EFI_NO_MEDIA};
  ImageScan scan(show_path, aborted);
  for (const EFI_HANDLE volume : *volumes) {
    if (aborted && aborted()) break;
    scan.SearchVolume(volume);
  }
  // Newest first, equal versions in the order found: an insertion sort, as the list is short.
  for (auto at = scan.found.begin(); at != scan.found.end(); ++at) {
    const auto place = std::upper_bound(scan.found.begin(), at, VersionNumber(at->version),
                                        [](uint32_t version, const FoundImage& image) {
                                          return version > VersionNumber(image.version);
                                        });
    std::rotate(place, at, at + 1);
  }
  return std::move(scan.found);
}

void FlashSelectedImage(EFI_HANDLE volume, std::u16string_view path, bool me_reflash) {
  auto loaded = LoadImageFile(path, /*strict=*/true, volume);
  if (!loaded) {
    ShowBurnwayMessage(ImageRefusalText(loaded.status()));
    return;
  }
  if (Failed(VerifyImageSignature(loaded->image.bytes()))) return;
  if (me_reflash) {
    RequestEngineReFlash(path);
    SetSioGpioBeforeFlashReset();
    ResetSystemCold();
  }
  const std::u16string title = GetOwnString(strings::kBurnway);
  const std::u16string file(path);
  const EFI_STATUS status = FlashImage(loaded->image.bytes(), title.c_str(), file.c_str());
  if (GetPostState() == PostState::kMenu) StartMouse();
  ReportFlashAndReset(status, title);
}

void RunFlashFromDisk(bool me_reflash) {
  for (;;) {
    Result<std::vector<FoundImage>> images = Error{EFI_NOT_FOUND};
    {
      ScanBox box;
      images = ScanDisksForImages([&](std::u16string_view path) { box.Show(path); },
                                  [&] { return box.Aborted(); });
    }
    if (!images || images->empty()) {
      ShowBurnwayMessage(images.status() == EFI_NO_MEDIA ? strings::kNoSupportedDevice
                                                         : strings::kNoImageFile);
      return;
    }
    std::vector<std::u16string> labels;
    for (const FoundImage& image : *images) labels.push_back(image.label);
    const bool at_post = GetPostState() == PostState::kMenu;
    if (at_post) StartMouse();
    ImageListResult result;
    do {
      result = RunImageListDialog(labels, at_post);
    } while (result.answer == ImageListAnswer::kChosen && !Confirmed((*images)[result.position]));
    if (at_post) StopMouse();
    if (result.answer == ImageListAnswer::kRescan) continue;
    if (result.answer != ImageListAnswer::kChosen) return;
    const FoundImage& chosen = (*images)[result.position];
    FlashSelectedImage(chosen.volume, chosen.path, me_reflash);
    return;
  }
}

BootFlowHandler LookupFlashHotKey(const KeyCodeData& key) {
  return key.key.ScanCode == SCAN_F6 ? EnterFlashFromDiskByHotKey : nullptr;
}

EFI_STATUS EnterFlashFromDiskByHotKey() {
  SetPostState(PostState::kMenu);
  CheckPasswordAtEntry(/*force=*/true);
  PrepareFlashScreen();
  RunFlashFromDisk(/*me_reflash=*/false);
  StopGraphicalUi();
  return EFI_SUCCESS;
}

}  // namespace parlen
