#include "tools/copy/driver_copy.h"

#include <functional>
#include <optional>
#include <vector>

#include "platform/device_path.h"
#include "platform/hii_strings.h"
#include "resources/string_ids.h"
#include "uefi/services.h"
#include "uefi/vendor/copy_driver.h"
#include "uefi/vendor/post_services.h"
#include "ui/dialogs/selection_popup.h"

namespace parlen {
namespace {

// Larger pieces than the disk's sectors keep the file systems' work per byte low.
constexpr size_t kPieceSize = 64 * 1024;
// Deeper than any real CD: a broken file system whose folder holds itself ends here.
constexpr int kDeepestFolder = 32;
constexpr uint64_t kCopiedAttributes = EFI_FILE_HIDDEN | EFI_FILE_SYSTEM | EFI_FILE_ARCHIVE;

using VolumeFilter = std::function<bool(EFI_HANDLE, const DevicePath&)>;

class TreeCopy {
 public:
  TreeCopy(Buffer<> piece, ProgressBox& progress) : piece_(std::move(piece)), progress_(progress) {}

  EFI_STATUS Folder(const File& source, const File& destination, int depth) {
    const auto info = source.Info();
    if (!info) return EFI_UNSUPPORTED;
    if (!info->IsFolder()) return EFI_SUCCESS;
    if (depth > kDeepestFolder) return EFI_VOLUME_CORRUPTED;
    // Writing into a folder is a look into it: what a power failure kept aside goes back.
    (void)ListRestoringSetAside(destination);
    const auto entries = source.List();
    if (!entries) return entries.status();
    for (const FileInfo& entry : *entries) {
      // On a stick whose medium was changed during the copy, the folder refuses the rest.
      if (const EFI_STATUS status = FindCurrentMedia(); Failed(status)) return status;
      const auto from = source.Open(entry.name, FileMode::kRead);
      if (!from) return from.status();
      EFI_STATUS status;
      if (entry.IsFolder()) {
        const auto to = destination.CreateFolder(entry.name);
        if (!to) return to.status();
        status = Folder(*from, *to, depth + 1);
      } else {
        status = OneFile(*from, entry, destination);
      }
      if (Failed(status)) return status;
    }
    return EFI_SUCCESS;
  }

 private:
  // Through a replacement, so that a copy that fails leaves an older file of the name whole.
  EFI_STATUS OneFile(const File& source, const FileInfo& info, const File& folder) {
    auto copy = CreateTemporaryFile(folder, info.name, info.record.Attribute & kCopiedAttributes);
    if (!copy) return copy.status();
    progress_.SetText(info.name);
    if (const EFI_STATUS status = Fill(*copy, source); Failed(status)) {
      (void)copy->Delete();
      return status;
    }
    return CommitTemporaryFile(folder, std::move(*copy), info.name);
  }

  EFI_STATUS Fill(const File& copy, const File& source) {
    for (;;) {
      const auto read = source.Read(piece_.bytes());
      if (!read) return read.status();
      if (*read == 0) return EFI_SUCCESS;
      if (const EFI_STATUS status = copy.Write(piece_.bytes().first(*read)); Failed(status)) {
        return status;
      }
      progress_.Tick();
    }
  }

  Buffer<> piece_;
  ProgressBox& progress_;
};

void ConnectRemovableMedia() {
  for (const EFI_HANDLE handle : LocateHandles(EFI_BLOCK_IO_PROTOCOL::kGuid)) {
    const auto* block_io = HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(handle);
    if (block_io && block_io->Media && block_io->Media->RemovableMedia) {
      BootServices().ConnectController(handle, nullptr, nullptr, true);
    }
  }
}

// Whether a node of the kind comes before the end of the path's first instance.
bool HasNodeBeforeEnd(const DevicePath& path, uint8_t type, uint8_t subtype) {
  for (const DevicePathNode& node : path.nodes()) {
    if (node.type == END_DEVICE_PATH_TYPE) return false;
    if (node.Is(type, subtype)) return true;
  }
  return false;
}

bool IsSupportCdWithDrivers(EFI_HANDLE handle, const DevicePath& path) {
  if (!HasNodeBeforeEnd(path, MEDIA_DEVICE_PATH, MEDIA_CDROM_DP)) return false;
  auto* const file_system = HandleProtocol<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(handle);
  const auto root = file_system ? OpenVolumeRoot(file_system) : Result<File>(Error{EFI_NOT_FOUND});
  return root && root->Open(kSupportCdFolder, FileMode::kRead);
}

bool IsUsbFileSystem(EFI_HANDLE, const DevicePath& path) {
  return HasNodeBeforeEnd(path, MESSAGING_DEVICE_PATH, MSG_USB_DP);
}

struct Candidate {
  EFI_HANDLE handle;
  DevicePath path;
};

std::vector<Candidate> FileSystems(const VolumeFilter& qualifies) {
  std::vector<Candidate> kept;
  for (const EFI_HANDLE handle : LocateHandles(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::kGuid)) {
    auto path = DevicePath::OfHandle(handle);
    if (path && qualifies(handle, *path)) kept.push_back({handle, std::move(*path)});
  }
  return kept;
}

// The last file system that qualifies, in the firmware's order.
Result<EFI_HANDLE> FindFileSystem(const VolumeFilter& qualifies) {
  const std::vector<Candidate> kept = FileSystems(qualifies);
  if (kept.empty()) return Error{EFI_UNSUPPORTED};
  return kept.back().handle;
}

// Asks which one, by the names of their disks; EFI_ABORTED when the user leaves the menu.
Result<EFI_HANDLE> ChooseFileSystem(const VolumeFilter& qualifies) {
  const std::vector<Candidate> kept = FileSystems(qualifies);
  if (kept.empty()) return Error{EFI_UNSUPPORTED};
  std::vector<ListItem> items;
  for (size_t index = 0; index < kept.size(); ++index) {
    std::u16string name = DiskName(kept[index].handle, kept[index].path);
    if (name.empty()) name = GetOwnString(strings::kGeneralFileSystem);
    items.push_back({std::move(name), index});
  }
  const auto chosen = RunSelectionPopup(GetOwnString(strings::kSelectCopyDisk), std::move(items));
  if (!chosen) return chosen.error();
  return kept[*chosen].handle;
}

Result<File> OpenRootOf(EFI_HANDLE handle) {
  auto* const file_system = HandleProtocol<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(handle);
  if (!file_system) return Error{EFI_NOT_FOUND};
  return OpenVolumeRoot(file_system);
}

EFI_STATUS CopySataFolder(EFI_HANDLE source, EFI_HANDLE destination) {
  // The medium may have changed while the user chose the stick.
  if (const EFI_STATUS status = FindCurrentMedia(); Failed(status)) return status;
  const auto from = OpenRootOf(source);
  if (!from) return from.status();
  const auto to = OpenRootOf(destination);
  if (!to) return to.status();
  const auto folder = from->Open(kSupportCdFolder, FileMode::kRead);
  if (!folder) return folder.status();
  ProgressBox progress;
  progress.Open(GetOwnString(strings::kCopyDriver), GetOwnString(strings::kCopyFiles),
                MessageBoxType::kNoButtons);
  return CopyFolderTree(*folder, *to, progress);
}

EFI_STATUS Report(EFI_STRING_ID message, EFI_STATUS status) {
  ShowMessageBoxByIds(strings::kCopyDriver, message, MessageBoxType::kOk);
  return status;
}

EFI_STATUS EFIAPI CopySataDriver() {
  if (!LocateProtocol<PostServicesProtocol>()) return EFI_NOT_FOUND;
  // The stick may hold another medium than at the last look, and a CD may just have gone in.
  (void)FindCurrentMedia();
  ConnectRemovableMedia();
  const auto source = FindFileSystem(IsSupportCdWithDrivers);
  if (!source) return Report(strings::kInsertSupportCd, source.status());
  const auto destination = ChooseFileSystem(IsUsbFileSystem);
  if (destination.status() == EFI_ABORTED) return EFI_ABORTED;
  if (!destination) return Report(strings::kConnectUsbDisk, destination.status());
  if (const EFI_STATUS status = CopySataFolder(*source, *destination); Failed(status)) {
    return Report(strings::kCopyFilesError, status);
  }
  return EFI_SUCCESS;
}

constexpr CopyDriverProtocol kCopyDriver{CopySataDriver};

}  // namespace

EFI_STATUS CopyFolderTree(const File& source, const File& destination, ProgressBox& progress) {
  auto piece = Buffer<>::AllocateUninitialized(kPieceSize);
  if (!piece) return EFI_OUT_OF_RESOURCES;
  return TreeCopy(std::move(*piece), progress).Folder(source, destination, 0);
}

void InstallCopyDriverProtocol() {
  if (LocateProtocol<CopyDriverProtocol>()) return;
  EFI_HANDLE handle = nullptr;
  InstallProtocol(handle, &kCopyDriver);
}

}  // namespace parlen
