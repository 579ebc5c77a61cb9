#include "platform/files.h"

#include <algorithm>
#include <optional>

#include "platform/device_name.h"
#include "platform/module_state.h"
#include "platform/print.h"
#include "platform/text.h"
#include "platform/usb_device.h"
#include "uefi/services.h"

namespace parlen {
namespace {

constexpr size_t kNameLimit = 255;
// Setup's own names beside a file that it replaces: the new one while it is written, the old one
// while the new takes its name. No user names a file so, and neither matches the file's pattern.
constexpr std::u16string_view kTemporaryEnding = u"~$NEW";
constexpr std::u16string_view kAsideEnding = u"~$OLD";

// A record that the firmware sizes: asked with no room first, then with the room it named.
template <typename Call>
Result<Buffer<>> ReadSized(Call call) {
  size_t size = 0;
  EFI_STATUS status = call(&size, nullptr);
  if (status != EFI_BUFFER_TOO_SMALL) return Error{Failed(status) ? status : EFI_NOT_FOUND};
  auto buffer = Buffer<>::Allocate(size);
  if (!buffer) return Error{EFI_OUT_OF_RESOURCES};
  status = call(&size, buffer->data());
  if (Failed(status)) return Error{status};
  if (size < buffer->size() && !buffer->Resize(size)) return Error{EFI_OUT_OF_RESOURCES};
  return std::move(*buffer);
}

std::optional<FileInfo> ParseFileInfo(ByteView bytes) {
  const auto record = Load<EFI_FILE_INFO>(bytes);
  if (!record || record->Size < sizeof(EFI_FILE_INFO)) return std::nullopt;
  const ByteView name = Slice(bytes, sizeof(EFI_FILE_INFO), record->Size - sizeof(EFI_FILE_INFO));
  return FileInfo{*record, TextFromBytes(name)};
}

std::u16string WithEnding(std::u16string_view name, std::u16string_view ending) {
  return std::u16string(name) + std::u16string(ending);
}

// The name of the file whose old copy a replacement set aside under `name`.
std::optional<std::u16string> SetAsideFrom(std::u16string_view name) {
  if (name.size() <= kAsideEnding.size()) return std::nullopt;
  const size_t stem = name.size() - kAsideEnding.size();
  const auto upper = [](char16_t c) { return ToUpperAscii(c); };
  if (!std::ranges::equal(name.substr(stem), kAsideEnding, {}, upper)) return std::nullopt;
  return std::u16string(name.substr(0, stem));
}

// The old file, out of the way of its replacement: the file of that name renamed aside, or, when
// the name is free, what a power failure left aside of it. No file when there is neither.
Result<File> MoveAside(const File& folder, std::u16string_view name, std::u16string_view leaf) {
  const std::u16string aside = WithEnding(name, kAsideEnding);
  auto old = folder.Open(name, FileMode::kReadWrite);
  const bool already_aside = old.status() == EFI_NOT_FOUND;
  if (already_aside) old = folder.Open(aside, FileMode::kReadWrite);
  if (old.status() == EFI_NOT_FOUND) return File();
  if (!old) return old.error();
  const auto info = old->Info();
  if (!info) return info.error();
  if (info->IsFolder()) return Error{EFI_ACCESS_DENIED};
  if (already_aside) return old;
  // The old copy of a replacement that a power failure stopped after the new file took the name.
  (void)DeleteFile(folder, aside);
  if (const EFI_STATUS status = old->Rename(WithEnding(leaf, kAsideEnding)); Failed(status)) {
    return Error{status};
  }
  return old;
}

}  // namespace

void File::Close() {
  if (EFI_FILE_PROTOCOL* const file = std::exchange(file_, nullptr)) file->Close(file);
}

Result<File> File::Open(std::u16string_view name, FileMode mode, uint64_t attributes) const {
  const std::u16string terminated(name);
  EFI_FILE_PROTOCOL* opened = nullptr;
  const EFI_STATUS status =
      file_->Open(file_, &opened, terminated.c_str(), static_cast<uint64_t>(mode), attributes);
  if (Failed(status)) return Error{status};
  if (!opened) return Error{EFI_DEVICE_ERROR};
  return File(opened);
}

Result<File> File::CreateFolder(std::u16string_view name) const {
  return Open(name, FileMode::kCreate, EFI_FILE_DIRECTORY);
}

Result<Buffer<>> File::GetInfoRecord(const EFI_GUID& type) const {
  return ReadSized(
      [&](size_t* size, void* buffer) { return file_->GetInfo(file_, &type, size, buffer); });
}

Result<FileInfo> File::Info() const {
  auto record = GetInfoRecord(EFI_FILE_INFO_ID);
  if (!record) return record.error();
  auto info = ParseFileInfo(record->bytes());
  if (!info) return Error{EFI_VOLUME_CORRUPTED};
  return std::move(*info);
}

bool File::IsOnReadOnlyVolume() const {
  const auto record = GetInfoRecord(EFI_FILE_SYSTEM_INFO_ID);
  const auto info = record ? Load<EFI_FILE_SYSTEM_INFO>(record->bytes()) : std::nullopt;
  return !info || info->ReadOnly;
}

Result<size_t> File::Read(MutableByteView into) const {
  size_t size = into.size();
  const EFI_STATUS status = file_->Read(file_, &size, into.data());
  if (Failed(status)) return Error{status};
  return std::min(size, into.size());
}

Result<Buffer<>> File::ReadAll(size_t limit) const {
  const auto info = Info();
  if (!info) return info.error();
  if (info->IsFolder()) return Error{EFI_INVALID_PARAMETER};
  if (info->size() > limit) return Error{EFI_BAD_BUFFER_SIZE};
  auto buffer = Buffer<>::AllocateUninitialized(info->size());
  if (!buffer) return Error{EFI_OUT_OF_RESOURCES};
  if (const EFI_STATUS status = SetPosition(0); Failed(status)) return Error{status};
  size_t done = 0;
  while (done < buffer->size()) {
    const auto read = Read(buffer->bytes().subspan(done));
    if (!read) return read.error();
    if (*read == 0) return Error{EFI_END_OF_FILE};  // It shrank under us.
    done += *read;
  }
  return std::move(*buffer);
}

EFI_STATUS File::Write(ByteView bytes) const {
  size_t size = bytes.size();
  const EFI_STATUS status = file_->Write(file_, &size, bytes.data());
  if (Failed(status)) return status;
  if (size != bytes.size()) return EFI_VOLUME_FULL;
  return file_->Flush(file_);
}

EFI_STATUS File::SetPosition(uint64_t position) const {
  return file_->SetPosition(file_, position);
}

Result<std::vector<FileInfo>> File::List() const {
  if (const EFI_STATUS status = SetPosition(0); Failed(status)) return Error{status};
  std::vector<FileInfo> entries;
  for (;;) {
    auto record = ReadSized([&](size_t* size, void* buffer) {
      const EFI_STATUS status = file_->Read(file_, size, buffer);
      // The end of the folder reads as nothing at all.
      return !buffer && status == EFI_SUCCESS && *size == 0 ? EFI_END_OF_FILE : status;
    });
    if (record.status() == EFI_END_OF_FILE) return entries;
    if (!record) return record.error();
    auto info = ParseFileInfo(record->bytes());
    if (!info) return Error{EFI_VOLUME_CORRUPTED};
    if (info->name == u"." || info->name == u"..") continue;
    entries.push_back(std::move(*info));
  }
}

EFI_STATUS File::SetInfo(const FileInfo& info) const {
  EFI_FILE_INFO record = info.record;
  const Bytes name = TerminatedBytes(info.name);
  record.Size = sizeof record + name.size();
  Bytes bytes(BytesOf(record).begin(), BytesOf(record).end());
  Append(bytes, name);
  return file_->SetInfo(file_, &EFI_FILE_INFO_ID, bytes.size(), bytes.data());
}

EFI_STATUS File::Rename(std::u16string_view name) const {
  auto info = Info();
  if (!info) return info.status();
  info->name = name;
  return SetInfo(*info);
}

EFI_STATUS File::Resize(uint64_t size) const {
  auto info = Info();
  if (!info) return info.status();
  if (info->size() == size) return EFI_SUCCESS;
  info->record.FileSize = size;
  return SetInfo(*info);
}

EFI_STATUS File::Delete() {
  if (!file_) return EFI_INVALID_PARAMETER;
  EFI_FILE_PROTOCOL* const file = std::exchange(file_, nullptr);
  return file->Delete(file);
}

Result<Buffer<>> ReadWholeFile(const File& folder, std::u16string_view name, size_t limit) {
  const auto file = folder.Open(name, FileMode::kRead);
  if (!file) return file.error();
  return file->ReadAll(limit);
}

Result<File> CreateTemporaryFile(const File& folder, std::u16string_view name,
                                 uint64_t attributes) {
  auto file = folder.Open(WithEnding(name, kTemporaryEnding), FileMode::kCreate, attributes);
  if (!file) return file.error();
  // What a power failure left behind.
  if (const EFI_STATUS status = file->Resize(0); Failed(status)) {
    (void)file->Delete();
    return Error{status};
  }
  return file;
}

EFI_STATUS CommitTemporaryFile(const File& folder, File temporary, std::u16string_view name) {
  // Renames are taken in the file's own folder.
  const std::u16string leaf(name.substr(name.find_last_of(u'\\') + 1));
  // One whole copy stays under some name at every moment: the old file goes aside before the new
  // one takes its name, and is deleted only after.
  auto old = MoveAside(folder, name, leaf);
  if (!old) {
    (void)temporary.Delete();
    return old.status();
  }
  if (const EFI_STATUS status = temporary.Rename(leaf); Failed(status)) {
    // Without the old file back in its place, the new one is the whole copy that stays.
    if (!*old || !Failed(old->Rename(leaf))) (void)temporary.Delete();
    return status;
  }
  if (*old) (void)old->Delete();
  return EFI_SUCCESS;
}

Result<std::vector<FileInfo>> ListRestoringSetAside(const File& folder) {
  auto entries = folder.List();
  if (!entries) return entries;
  for (FileInfo& entry : *entries) {
    const auto own = SetAsideFrom(entry.name);
    if (!own || entry.IsFolder() || FileExists(folder, *own)) continue;
    // A power failure between the renames of a replacement: the old file goes back to its name.
    if (const auto file = folder.Open(entry.name, FileMode::kReadWrite);
        file && !Failed(file->Rename(*own))) {
      entry.name = *own;
    }
  }
  return entries;
}

EFI_STATUS WriteWholeFile(const File& folder, std::u16string_view name, ByteView bytes) {
  auto file = CreateTemporaryFile(folder, name);
  if (!file) return file.status();
  if (const EFI_STATUS status = file->Write(bytes); Failed(status)) {
    (void)file->Delete();
    return status;
  }
  return CommitTemporaryFile(folder, std::move(*file), name);
}

EFI_STATUS DeleteFile(const File& folder, std::u16string_view name) {
  auto file = folder.Open(name, FileMode::kReadWrite);
  if (!file) return file.status();
  return file->Delete();
}

bool FileExists(const File& folder, std::u16string_view name) {
  return static_cast<bool>(folder.Open(name, FileMode::kRead));
}

Result<File> OpenVolumeRoot(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* file_system) {
  EFI_FILE_PROTOCOL* root = nullptr;
  const EFI_STATUS status = file_system->OpenVolume(file_system, &root);
  if (Failed(status)) return Error{status};
  if (!root) return Error{EFI_DEVICE_ERROR};
  return File(root);
}

Result<File> Volume::OpenRoot() const { return OpenVolumeRoot(file_system); }

EFI_HANDLE WholeDiskHandle(EFI_HANDLE volume, const DevicePath& path) {
  const auto* block_io = HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(volume);
  if (!block_io || !block_io->Media || !block_io->Media->LogicalPartition) return volume;
  std::optional<DevicePath> parent = path;
  while ((parent = GetParentDevicePath(*parent))) {
    const auto found = LocateDevice(EFI_BLOCK_IO_PROTOCOL::kGuid, *parent);
    if (!found || !found->remaining.empty()) continue;
    const auto* parent_io = HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(found->handle);
    if (parent_io && parent_io->Media && !parent_io->Media->LogicalPartition) {
      return found->handle;
    }
  }
  return volume;
}

std::u16string DiskName(EFI_HANDLE volume, const DevicePath& path) {
  std::u16string name = GetDeviceName(WholeDiskHandle(volume, path)).value_or(u"");
  // A stick whose driver gives no name still tells its product.
  if (const auto usb = name.empty() ? UsbDevice::OnPath(path) : std::nullopt) {
    name = usb->ReadString(usb->descriptor().StrProduct);
  }
  name.erase(name.find_last_not_of(u' ') + 1);
  return name;
}

std::u16string VolumeName(EFI_HANDLE volume, const DevicePath& path) {
  const std::u16string name = DiskName(volume, path);
  uint32_t partition = 0;
  for (const DevicePathNode& node : path.nodes()) {
    if (const auto drive = node.Is(MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP)
                               ? node.As<HARDDRIVE_DEVICE_PATH>()
                               : std::nullopt) {
      partition = drive->PartitionNumber;
      break;
    }
  }
  std::u16string text = UnicodeSPrint(u"%s (Partition %d)", name, partition);
  if (text.size() > kNameLimit) text.resize(kNameLimit);
  return text;
}

namespace {

// A protective MBR's partition type, in front of a GUID partition table.
constexpr size_t kFirstPartitionType = 450;
constexpr uint8_t kProtectiveType = 0xEE;

// What a disk's medium looked like the last time: its first blocks and its partitions' first.
struct SeenMedium {
  EFI_HANDLE disk;
  Bytes blocks;
};

struct MediaState {
  std::vector<SeenMedium> seen;
};

Result<Bytes> ReadBlock(EFI_BLOCK_IO_PROTOCOL& io, EFI_LBA block) {
  auto buffer = Buffer<>::AllocateUninitialized(io.Media->BlockSize);
  if (!buffer) return Error{EFI_OUT_OF_RESOURCES};
  const EFI_STATUS status =
      io.ReadBlocks(&io, io.Media->MediaId, block, buffer->size(), buffer->data());
  if (Failed(status)) return Error{status};
  return Bytes(buffer->bytes().begin(), buffer->bytes().end());
}

// The blocks that tell one medium from another: the partition table, or a bare file system's
// boot sector, and each partition's boot sector with its volume serial number. Nothing for a
// drive without a medium. A FAT block, which changes with every file, is not among them.
Result<Bytes> MediumBlocks(EFI_HANDLE disk, EFI_BLOCK_IO_PROTOCOL& io) {
  auto blocks = ReadBlock(io, 0);
  if (blocks.status() == EFI_OUT_OF_RESOURCES) return blocks.error();
  if (!blocks) return Bytes();
  if (blocks->size() > kFirstPartitionType && (*blocks)[kFirstPartitionType] == kProtectiveType) {
    auto header = ReadBlock(io, 1);
    if (header) Append(*blocks, *header);
  }
  for (const EFI_HANDLE handle : LocateHandles(EFI_BLOCK_IO_PROTOCOL::kGuid)) {
    auto* partition = HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(handle);
    const auto path = DevicePath::OfHandle(handle);
    if (!partition || !partition->Media || !partition->Media->LogicalPartition ||
        !partition->Media->RemovableMedia || !path || WholeDiskHandle(handle, *path) != disk) {
      continue;
    }
    auto boot = ReadBlock(*partition, 0);
    if (boot.status() == EFI_OUT_OF_RESOURCES) return boot.error();
    if (boot) Append(*blocks, *boot);
  }
  return blocks;
}

// Stopping the disk's drivers drops the partitions and file systems of the old medium; starting
// them again reads the new one's.
void RestartDiskDrivers(EFI_HANDLE disk) {
  (void)BootServices().DisconnectController(disk, nullptr, nullptr);
  (void)BootServices().ConnectController(disk, nullptr, nullptr, true);
}

}  // namespace

EFI_STATUS FindCurrentMedia() {
  std::vector<SeenMedium>& seen = State<MediaState>().seen;
  std::vector<SeenMedium> now;  // Disks that have gone are forgotten.
  for (const EFI_HANDLE disk : LocateHandles(EFI_BLOCK_IO_PROTOCOL::kGuid)) {
    auto* io = HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(disk);
    if (!io || !io->Media || !io->Media->RemovableMedia || io->Media->LogicalPartition) continue;
    // A driver that notices a changed medium says so at the first read, and gives it a new id.
    const uint32_t media_id = io->Media->MediaId;
    const auto first = ReadBlock(*io, 0);
    if (first.status() == EFI_OUT_OF_RESOURCES) return EFI_OUT_OF_RESOURCES;
    const bool noticed = first.status() == EFI_MEDIA_CHANGED || io->Media->MediaId != media_id;
    // A driver that noticed has installed its protocol anew.
    if (noticed) io = HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(disk);
    if (!io || !io->Media) continue;
    auto blocks = MediumBlocks(disk, *io);
    if (!blocks) return blocks.status();
    const auto last = std::ranges::find(seen, disk, &SeenMedium::disk);
    if (noticed || last == seen.end() || last->blocks != *blocks) {
      RestartDiskDrivers(disk);
      io = HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(disk);
      if (!io || !io->Media) continue;
      blocks = MediumBlocks(disk, *io);
      if (!blocks) return blocks.status();
    }
    now.push_back({disk, std::move(*blocks)});
  }
  seen = std::move(now);
  return EFI_SUCCESS;
}

std::vector<Volume> EnumerateVolumes(bool writable_only) {
  (void)FindCurrentMedia();
  std::vector<Volume> volumes;
  for (const EFI_HANDLE handle : LocateHandles(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::kGuid)) {
    auto* const file_system = HandleProtocol<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(handle);
    auto path = DevicePath::OfHandle(handle);
    if (!file_system || !path) continue;
    if (writable_only) {
      const auto root = OpenVolumeRoot(file_system);
      if (!root || root->IsOnReadOnlyVolume()) continue;
    }
    const bool on_usb = path->HasNode(MESSAGING_DEVICE_PATH, MSG_USB_DP);
    std::u16string name = VolumeName(handle, *path);
    volumes.push_back({handle, file_system, std::move(*path), std::move(name), on_usb});
  }
  return volumes;
}

}  // namespace parlen
