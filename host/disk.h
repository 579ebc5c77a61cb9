// A disk in memory, with block I/O and a file system. It outlives a core, as a real one outlives a
// reset. Its file system is as strict as FAT: a read-only file opens only for reading, and a
// rename never takes a name that another file or folder has.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "host/images.h"

namespace parlen::host {

enum class DiskKind { kSata, kUsb, kOptical };

class Disk : public EFI_BLOCK_IO_PROTOCOL,
             public EFI_SIMPLE_FILE_SYSTEM_PROTOCOL,
             public EFI_DISK_INFO_PROTOCOL {
 public:
  // `port` tells disks of one kind apart. USB and optical disks are removable.
  explicit Disk(DiskKind kind = DiskKind::kSata, uint8_t port = 0);
  // A disk at any device path, given with its end node.
  Disk(Bytes device_path, bool removable);
  Disk(const Disk&) = delete;
  Disk& operator=(const Disk&) = delete;
  ~Disk();

  // Paths are written u"\\EFI\\BOOT\\BOOTX64.EFI", in any case. Folders are made as needed.
  void AddFile(std::u16string_view path, Bytes content);
  void AddProgram(std::u16string_view path, Program program);
  std::optional<Bytes> FileContent(std::u16string_view path) const;
  std::vector<std::u16string> FilePaths() const;
  // Attributes beyond the folder bit, such as hidden (2), of a file or folder that exists.
  void SetAttributes(std::u16string_view path, uint64_t attributes);

  const Bytes& device_path() const { return device_path_; }
  // The device path of a file, as a boot option holds it.
  Bytes PathOf(std::u16string_view path) const;
  EFI_BLOCK_IO_MEDIA& media() { return media_; }
  // The sectors, which are apart from the files.
  Bytes& blocks() { return blocks_; }
  size_t open_files() const { return open_files_.size(); }

  bool has_file_system = true;
  std::u16string label = u"DISK";
  // With a serial number the disk has disk info, and answers as an ATA drive of this model.
  std::string serial;
  std::string model = "HOST HARDDISK";
  // How many bytes the files may take together.
  size_t capacity = size_t{1} << 30;

  // Installs the disk's protocols in the running core.
  EFI_HANDLE Attach();
  EFI_HANDLE handle() const { return handle_; }

 private:
  class OpenFile;
  struct Node {
    std::u16string path;
    bool is_folder = false;
    Bytes content;
    uint64_t attributes = 0;
  };

  EFI_STATUS OnReadBlocks(uint32_t media_id, uint64_t block, size_t size, void* buffer);
  EFI_STATUS OnWriteBlocks(uint32_t media_id, uint64_t block, size_t size, const void* buffer);
  EFI_STATUS OnIdentify(void* data, uint32_t* size);
  EFI_STATUS OnWhichIde(uint32_t* channel, uint32_t* device);
  EFI_STATUS OnOpenVolume(EFI_FILE_PROTOCOL** root);
  EFI_STATUS CheckTransfer(uint32_t media_id, uint64_t block, size_t size) const;
  size_t FreeSpace() const;
  std::shared_ptr<Node> AddNode(const std::u16string& path, bool is_folder);
  EFI_FILE_PROTOCOL* Open(std::shared_ptr<Node> node, bool writable);
  // A rename: the node and everything below it.
  void Move(const std::u16string& from, const std::u16string& to);

  Bytes device_path_;
  uint32_t port_ = 0;
  EFI_HANDLE handle_ = nullptr;
  EFI_BLOCK_IO_MEDIA media_{};
  Bytes blocks_;
  // Keyed by the path in capitals; the root's is empty.
  std::map<std::u16string, std::shared_ptr<Node>> nodes_;
  std::list<std::unique_ptr<OpenFile>> open_files_;
};

}  // namespace parlen::host
