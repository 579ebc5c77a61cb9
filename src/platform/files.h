// Files on the disks' file systems: one owner of an open file, and the few operations that the
// tools need of folders, files and volumes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/buffer.h"
#include "platform/device_path.h"
#include "platform/result.h"
#include "uefi/storage.h"

namespace parlen {

// What GetInfo tells of a file or folder.
struct FileInfo {
  EFI_FILE_INFO record{};
  std::u16string name;

  uint64_t size() const { return record.FileSize; }
  bool IsFolder() const { return record.Attribute & EFI_FILE_DIRECTORY; }
  bool IsHidden() const { return record.Attribute & EFI_FILE_HIDDEN; }
};

enum class FileMode : uint64_t {
  kRead = EFI_FILE_MODE_READ,
  kReadWrite = EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE,
  kCreate = EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE | EFI_FILE_MODE_CREATE,
};

// An open file or folder, closed when the owner goes.
class File {
 public:
  File() = default;
  explicit File(EFI_FILE_PROTOCOL* file) : file_(file) {}
  File(File&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}
  File& operator=(File other) noexcept {
    std::swap(file_, other.file_);
    return *this;
  }
  ~File() { Close(); }

  explicit operator bool() const { return file_ != nullptr; }
  EFI_FILE_PROTOCOL* get() const { return file_; }
  void Close();

  // A name relative to this folder, or to this file's folder; "\" starts at the root.
  Result<File> Open(std::u16string_view name, FileMode mode, uint64_t attributes = 0) const;
  Result<File> CreateFolder(std::u16string_view name) const;

  Result<FileInfo> Info() const;
  Result<Buffer<>> GetInfoRecord(const EFI_GUID& type) const;
  // Whether the volume of this file is write-protected; unreadable counts as protected.
  bool IsOnReadOnlyVolume() const;

  // Reads from the current position; fewer bytes only at the end of the file.
  Result<size_t> Read(MutableByteView into) const;
  // The file from its start, by the size it reports. Refused above `limit` bytes.
  Result<Buffer<>> ReadAll(size_t limit = SIZE_MAX) const;
  // All of `bytes` at the current position, and flushed; a short write is a failure.
  EFI_STATUS Write(ByteView bytes) const;
  EFI_STATUS SetPosition(uint64_t position) const;
  // The entries of a folder in the order read, without "." and "..". A Read that fails ends it.
  Result<std::vector<FileInfo>> List() const;

  // The record's name, size and attributes, with its Size field made to fit the name.
  EFI_STATUS SetInfo(const FileInfo& info) const;
  // A new name in the same folder.
  EFI_STATUS Rename(std::u16string_view name) const;
  EFI_STATUS Resize(uint64_t size) const;
  // Deletes and closes, whatever the answer.
  EFI_STATUS Delete();

 private:
  EFI_FILE_PROTOCOL* file_ = nullptr;
};

// Whole files in a folder.
Result<Buffer<>> ReadWholeFile(const File& folder, std::u16string_view name,
                               size_t limit = SIZE_MAX);
// Creates or replaces the file. A write that fails leaves an older file of that name as it was.
EFI_STATUS WriteWholeFile(const File& folder, std::u16string_view name, ByteView bytes);
// For a file that is written bit by bit: an empty file beside `name`, under a name of setup's own,
// which `CommitTemporaryFile` then puts in the place of `name`. Deleting it instead leaves the old
// file as it was. A new one takes `attributes`.
Result<File> CreateTemporaryFile(const File& folder, std::u16string_view name,
                                 uint64_t attributes = 0);
// Fails when `name` is a folder or read-only, or cannot be replaced; the old file is then back
// under its name and the temporary one deleted, or, when the old one cannot go back, both stay
// under setup's names. A power failure at any point leaves the old file or the new one whole, the
// old perhaps set aside under setup's name, where the next replacement of `name` or the next
// `ListRestoringSetAside` of the folder finds it. Only what setup set aside is ever deleted.
EFI_STATUS CommitTemporaryFile(const File& folder, File temporary, std::u16string_view name);
// The folder's entries as `List` gives them, after each old file that a replacement set aside and
// a power failure kept there without its new one is back under its name.
Result<std::vector<FileInfo>> ListRestoringSetAside(const File& folder);
EFI_STATUS DeleteFile(const File& folder, std::u16string_view name);
bool FileExists(const File& folder, std::u16string_view name);

// A file system of a disk or partition.
struct Volume {
  EFI_HANDLE handle = nullptr;
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* file_system = nullptr;
  DevicePath path;
  // "disk name (Partition n)", n 0 on a disk without partitions.
  std::u16string name;
  bool on_usb = false;

  Result<File> OpenRoot() const;
};

Result<File> OpenVolumeRoot(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* file_system);
// Has the drivers of every removable disk take the medium that is in the drive now, before its
// file systems are listed. Not every disk driver notices a changed medium: one that doesn't keeps
// the old medium's partitions and file system, and writes through them onto the new one. So the
// first blocks of the disk and of its partitions are compared with those of the last look, and
// the disk's drivers start again when they differ, or when the disk is new. EFI_OUT_OF_RESOURCES
// when not even a block could be read into.
EFI_STATUS FindCurrentMedia();
// Every file system with a device path, in handle order, once the media are current; with
// `writable_only` no read-only one.
std::vector<Volume> EnumerateVolumes(bool writable_only = false);
// The disk that holds a partition; for anything else the handle itself.
EFI_HANDLE WholeDiskHandle(EFI_HANDLE volume, const DevicePath& path);
// The name of the disk under a volume, for people to recognise it: its driver's name for it, or a
// USB product's; empty when neither is known.
std::u16string DiskName(EFI_HANDLE volume, const DevicePath& path);
// The disk's name with the number of the volume's partition.
std::u16string VolumeName(EFI_HANDLE volume, const DevicePath& path);

}  // namespace parlen
