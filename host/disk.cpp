/*
 * Simulates a disk with block I/O, disk information and a file system on one handle. Files and
 * sectors are separate stores: files are nodes keyed by their full path in capitals, while block
 * transfers use a buffer that no file operation touches. Opening the volume gives an OpenFile on
 * the root node, and further files are opened from there. The disk owns each OpenFile until it is
 * closed or the disk is attached again. Attach needs a living core and has to run anew for each
 * one.
 */
#include "host/disk.h"

#include <algorithm>
#include <utility>

#include "host/collation.h"
#include "host/handles.h"
#include "host/path_bytes.h"
#include "platform/text.h"

namespace parlen::host {
namespace {

constexpr uint32_t kSectorSize = 512;
constexpr uint32_t kOpticalSectorSize = 2048;
// Makes 128 sectors of 512 bytes, or 32 of 2048.
constexpr size_t kSectorsSize = 64 * 1024;
constexpr uint64_t kEndOfFile = ~uint64_t{0};

Bytes PathFor(DiskKind kind, uint8_t port) {
  constexpr uint8_t kSataDevice = 0x1F, kSataFunction = 2, kUsbDevice = 0x14;
  constexpr uint16_t kNoMultiplier = 0xFFFF;
  std::vector<PathNode> nodes;
  if (kind == DiskKind::kUsb) {
    nodes = PciFunction(kUsbDevice, 0);
    nodes.push_back({MESSAGING_DEVICE_PATH, MSG_USB_DP, {port, 0}});
  } else {
    // The last number is 1 for an optical drive and 0 for a hard disk, so their paths differ even
    // on the same port.
    const uint16_t address[] = {port, kNoMultiplier, kind == DiskKind::kOptical};
    nodes = PciFunction(kSataDevice, kSataFunction);
    nodes.push_back({MESSAGING_DEVICE_PATH, MSG_SATA_DP, ToBytes(BytesOf(address))});
  }
  return MakePath(nodes);
}

// The parent of \A is the empty root path, and the root is its own parent, since rfind then gives
// npos and the whole empty string is kept.
std::u16string Parent(const std::u16string& path) { return path.substr(0, path.rfind(u'\\')); }

// The full path of `name` as seen from `folder`. The root's is empty.
std::u16string Resolve(std::u16string folder, std::u16string_view name) {
  // A leading backslash starts from the root. From \EFI, the name ..\a\.\b goes up to the root and
  // then gives \a\b.
  if (name.starts_with(u'\\')) folder.clear();
  while (!name.empty()) {
    const std::u16string_view part = name.substr(0, name.find(u'\\'));
    // The last part has no backslash behind it, so the extra one must not run past the end.
    name.remove_prefix(std::min(name.size(), part.size() + 1));
    if (part == u"..") {
      folder = Parent(folder);
    } else if (!part.empty() && part != u".") {
      (folder += u'\\') += part;
    }
  }
  return folder;
}

// An information record, with its Size filled in and its name behind it.
template <typename Record>
Bytes WithName(Record record, const std::u16string& name) {
  record.Size = sizeof record + TerminatedBytes(name).size();
  Bytes bytes = ToBytes(BytesOf(record));
  Append(bytes, TerminatedBytes(name));
  return bytes;
}

}  // namespace

// One opening of a node, with its own position and access. Several can share a node, and the
// shared pointer keeps it usable after another of them has deleted it.
class Disk::OpenFile : public EFI_FILE_PROTOCOL {
 public:
  OpenFile(Disk& disk, std::shared_ptr<Node> node, bool writable)
      : EFI_FILE_PROTOCOL{}, disk_(disk), node_(std::move(node)), writable_(writable) {
    BindMethod<&OpenFile::OnOpen>(Open);
    BindMethod<&OpenFile::OnClose>(Close);
    BindMethod<&OpenFile::OnDelete>(Delete);
    BindMethod<&OpenFile::OnRead>(Read);
    BindMethod<&OpenFile::OnWrite>(Write);
    BindMethod<&OpenFile::OnGetPosition>(GetPosition);
    BindMethod<&OpenFile::OnSetPosition>(SetPosition);
    BindMethod<&OpenFile::OnGetInfo>(GetInfo);
    BindMethod<&OpenFile::OnSetInfo>(SetInfo);
    BindStatus<EFI_SUCCESS>(Flush);
  }

 private:
  static Bytes Describe(const Node& node) {
    EFI_FILE_INFO info{};
    info.FileSize = info.PhysicalSize = node.content.size();
    info.Attribute = (node.is_folder ? EFI_FILE_DIRECTORY : EFI_FILE_ARCHIVE) | node.attributes;
    // For the root, rfind gives npos and adding 1 wraps to 0, so the name comes out empty.
    return WithName(info, node.path.substr(node.path.rfind(u'\\') + 1));
  }

  EFI_STATUS OnOpen(EFI_FILE_PROTOCOL** file, const char16_t* name, uint64_t mode,
                    uint64_t attributes) {
    constexpr uint64_t kReadWrite = EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE;
    // Creating is accepted only together with both reading and writing; other combinations fail
    // below.
    const bool create = mode == (kReadWrite | EFI_FILE_MODE_CREATE);
    const bool writable = create || mode == kReadWrite;
    if (!writable && mode != EFI_FILE_MODE_READ) return EFI_INVALID_PARAMETER;
    if (writable && disk_.media_.ReadOnly) return EFI_WRITE_PROTECTED;
    // A relative name starts from this folder or, if this is a file, from the folder that holds
    // it.
    const std::u16string path = Resolve(node_->is_folder ? node_->path : Parent(node_->path), name);
    if (const auto found = disk_.nodes_.find(InCapitals(path)); found != disk_.nodes_.end()) {
      // As FAT does, whatever the mode asks: a read-only file is only ever read.
      const Node& node = *found->second;
      if (writable && !node.is_folder && (node.attributes & EFI_FILE_READ_ONLY)) {
        return EFI_ACCESS_DENIED;
      }
      *file = disk_.Open(found->second, writable);
      return EFI_SUCCESS;
    }
    // Only the last part of a path can be created. The parent is checked here because AddNode
    // would otherwise make the missing folders by itself.
    if (!create || !disk_.nodes_.contains(InCapitals(Parent(path)))) return EFI_NOT_FOUND;
    *file = disk_.Open(disk_.AddNode(path, attributes & EFI_FILE_DIRECTORY), writable);
    return EFI_SUCCESS;
  }

  EFI_STATUS OnClose() {
    // Destroys this object, so no member may be used after it.
    disk_.open_files_.remove_if([this](const auto& file) { return file.get() == this; });
    return EFI_SUCCESS;
  }

  EFI_STATUS OnDelete() {
    // Worked out before OnClose destroys this object. The file is closed even when the deletion is
    // refused: for the root, a folder that has children, or a file opened for reading only.
    const bool allowed = writable_ && !node_->path.empty() && Children().empty();
    if (allowed) disk_.nodes_.erase(InCapitals(node_->path));
    OnClose();
    return allowed ? EFI_SUCCESS : EFI_WARN_DELETE_FAILURE;
  }

  std::vector<const Node*> Children() const {
    std::vector<const Node*> children;
    for (const auto& [key, node] : disk_.nodes_) {
      // Direct children only. The root's key is skipped because it would count as its own child.
      if (!key.empty() && Parent(key) == InCapitals(node_->path)) children.push_back(node.get());
    }
    return children;
  }

  EFI_STATUS OnRead(size_t* size, void* buffer) {
    if (!node_->is_folder) {
      // Reading exactly at the end succeeds with zero bytes; only a position beyond it is an
      // error.
      if (position_ > node_->content.size()) return EFI_DEVICE_ERROR;
      *size = CopyBytes({static_cast<uint8_t*>(buffer), *size},
                        Slice(ByteView(node_->content), position_));
      position_ += *size;
      return EFI_SUCCESS;
    }
    // Listed once from the start, as a file system's driver walks its folder.
    if (position_ == 0 || listing_.size() < position_) listing_ = Children();
    if (position_ >= listing_.size()) return CopyOut({}, size, buffer);
    const EFI_STATUS status = CopyOut(Describe(*listing_[position_]), size, buffer);
    // A failed copy, as into a buffer that is too small, keeps the position, so the caller can ask
    // for the same entry again.
    if (!Failed(status)) ++position_;
    return status;
  }

  EFI_STATUS Resize(size_t size) {
    if (node_->is_folder) return EFI_UNSUPPORTED;
    if (!writable_) return EFI_ACCESS_DENIED;
    // The bytes the file already has count as room: holding 10 with 5 free, it can grow to 15.
    if (size > node_->content.size() + disk_.FreeSpace()) return EFI_VOLUME_FULL;
    node_->content.resize(size);
    return EFI_SUCCESS;
  }

  EFI_STATUS OnWrite(size_t* size, const void* buffer) {
    // The larger of the two keeps a write in the middle from shortening the file: 4 bytes at
    // position 2 leave a 10-byte file at 10, and at position 8 make it 12.
    const EFI_STATUS status = Resize(std::max(position_ + *size, node_->content.size()));
    if (Failed(status)) {
      *size = 0;
      return status;
    }
    position_ += CopyBytes(Slice(MutableByteView(node_->content), position_),
                           {static_cast<const uint8_t*>(buffer), *size});
    return EFI_SUCCESS;
  }

  EFI_STATUS OnGetPosition(uint64_t* position) {
    *position = position_;
    return node_->is_folder ? EFI_UNSUPPORTED : EFI_SUCCESS;
  }

  EFI_STATUS OnSetPosition(uint64_t position) {
    // A folder can only be rewound, which makes the next read list it anew.
    if (node_->is_folder && position) return EFI_UNSUPPORTED;
    // The highest value means the end of the file. Positions beyond the end are accepted here and
    // matter only at the next read or write.
    position_ = position == kEndOfFile ? node_->content.size() : position;
    return EFI_SUCCESS;
  }

  EFI_STATUS OnGetInfo(const EFI_GUID* type, size_t* size, void* buffer) {
    if (*type == EFI_FILE_INFO_ID) return CopyOut(Describe(*node_), size, buffer);
    if (*type != EFI_FILE_SYSTEM_INFO_ID) return EFI_UNSUPPORTED;
    EFI_FILE_SYSTEM_INFO info{};
    info.ReadOnly = disk_.media_.ReadOnly;
    info.VolumeSize = disk_.capacity;
    info.FreeSpace = disk_.FreeSpace();
    info.BlockSize = disk_.media_.BlockSize;
    return CopyOut(WithName(info, disk_.label), size, buffer);
  }

  // The size, the name within the folder and the attributes but the folder bit can be changed.
  EFI_STATUS OnSetInfo(const EFI_GUID* type, size_t size, const void* buffer) {
    if (*type != EFI_FILE_INFO_ID) return EFI_UNSUPPORTED;
    const ByteView bytes(static_cast<const uint8_t*>(buffer), size);
    const auto info = Load<EFI_FILE_INFO>(bytes);
    // The record must claim at least its fixed part and no more than the caller gave, which keeps
    // the slice of the name inside the buffer.
    if (!info || info->Size < sizeof *info || info->Size > size) return EFI_BAD_BUFFER_SIZE;
    const std::u16string name =
        TextFromBytes(Slice(bytes, sizeof *info, info->Size - sizeof *info));
    if ((info->Attribute & EFI_FILE_DIRECTORY) != (node_->is_folder ? EFI_FILE_DIRECTORY : 0)) {
      return EFI_ACCESS_DENIED;
    }
    if (!writable_) return EFI_ACCESS_DENIED;
    const std::u16string path = Resolve(Parent(node_->path), name);
    // Keys are in capitals, so a name that differs only in case has the same key and needs no
    // move.
    if (InCapitals(path) != InCapitals(node_->path)) {
      if (node_->path.empty() || name.empty() || disk_.nodes_.contains(InCapitals(path)) ||
          !disk_.nodes_.contains(InCapitals(Parent(path)))) {
        return EFI_ACCESS_DENIED;
      }
      disk_.Move(node_->path, path);
    } else if (path != node_->path) {
      node_->path = path;  // Only the case changes.
    }
    // These two bits are left out because Describe derives them from the kind of node.
    node_->attributes = info->Attribute & ~(EFI_FILE_DIRECTORY | EFI_FILE_ARCHIVE);
    // The size comes last, so a disk that is too full reports an error after the name and
    // attributes have changed.
    return node_->is_folder ? EFI_SUCCESS : Resize(info->FileSize);
  }

  Disk& disk_;
  std::shared_ptr<Node> node_;
  bool writable_;
  uint64_t position_ = 0;
  std::vector<const Node*> listing_;  // Of a folder, as of its last read from the start.
};

Disk::Disk(DiskKind kind, uint8_t port) : Disk(PathFor(kind, port), kind != DiskKind::kSata) {
  port_ = port;
  // The constructor below has set up 512-byte sectors; an optical drive changes that to 2048, and
  // its last block from 127 to 31.
  if (kind != DiskKind::kOptical) return;
  media_.ReadOnly = true;
  media_.BlockSize = kOpticalSectorSize;
  media_.LastBlock = kSectorsSize / kOpticalSectorSize - 1;
}

Disk::Disk(Bytes device_path, bool removable)
    : EFI_BLOCK_IO_PROTOCOL{},
      EFI_SIMPLE_FILE_SYSTEM_PROTOCOL{},
      EFI_DISK_INFO_PROTOCOL{},
      device_path_(std::move(device_path)),
      blocks_(kSectorsSize) {
  BindStatus<EFI_SUCCESS>(Reset);
  BindStatus<EFI_SUCCESS>(FlushBlocks);
  Interface = EFI_DISK_INFO_AHCI_INTERFACE_GUID;
  BindMethod<&Disk::OnIdentify>(Identify);
  BindMethod<&Disk::OnWhichIde>(WhichIde);
  media_.RemovableMedia = removable;
  media_.MediaPresent = true;
  media_.BlockSize = kSectorSize;
  media_.LastBlock = kSectorsSize / kSectorSize - 1;
  // Points into this object, so a disk must stay where it was built. The list in Persistent does
  // not move its elements.
  Media = &media_;
  // OnOpenVolume counts on the root being there, and neither OnDelete nor OnSetInfo lets it be
  // removed.
  AddNode(u"", true);
}

// Defined here because destroying the open files needs the complete OpenFile.
Disk::~Disk() = default;

EFI_HANDLE Disk::Attach() {
  // Openings left from an earlier core end here, and pointers to them become invalid.
  open_files_.clear();
  // Bound afresh, because the last firmware may have put its own functions in their place.
  BindMethod<&Disk::OnReadBlocks>(ReadBlocks);
  BindMethod<&Disk::OnWriteBlocks>(WriteBlocks);
  BindMethod<&Disk::OnOpenVolume>(OpenVolume);
  Handles& handles = Handles::Instance();
  handle_ = handles.Install(AsPath(device_path_));
  handles.Install<EFI_BLOCK_IO_PROTOCOL>(this, handle_);
  // The two conditions are read just now, so a later change to either takes effect at the next
  // Attach.
  if (has_file_system) handles.Install<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(this, handle_);
  if (!serial.empty()) handles.Install<EFI_DISK_INFO_PROTOCOL>(this, handle_);
  return handle_;
}

std::shared_ptr<Disk::Node> Disk::AddNode(const std::u16string& path, bool is_folder) {
  // Adds the missing folders up to the root, where the recursion ends: \A\B also makes \A.
  if (!path.empty()) AddNode(Parent(path), true);
  std::shared_ptr<Node>& node = nodes_[InCapitals(path)];
  // A node that is already there is returned as it is, with its kind and the case of its path
  // unchanged.
  if (!node) node = std::make_shared<Node>(Node{path, is_folder, {}});
  return node;
}

EFI_FILE_PROTOCOL* Disk::Open(std::shared_ptr<Node> node, bool writable) {
  return open_files_.emplace_back(std::make_unique<OpenFile>(*this, std::move(node), writable))
      .get();
}

void Disk::Move(const std::u16string& from, const std::u16string& to) {
  const std::u16string key = InCapitals(from);
  std::vector<std::shared_ptr<Node>> moved;
  for (auto node = nodes_.begin(); node != nodes_.end();) {
    // The backslash keeps \AB from being taken along when \A moves.
    const bool below = node->first.starts_with(key + u'\\');
    if (node->first != key && !below) {
      ++node;
      continue;
    }
    // Collected first and inserted after the walk, so the loop cannot meet a node under its new
    // key.
    moved.push_back(node->second);
    node = nodes_.erase(node);
  }
  for (const auto& node : moved) {
    node->path = to + node->path.substr(from.size());
    nodes_[InCapitals(node->path)] = node;
  }
}

void Disk::SetAttributes(std::u16string_view path, uint64_t attributes) {
  // The path must exist, as `at` throws otherwise.
  nodes_.at(InCapitals(Resolve(u"", path)))->attributes = attributes;
}

void Disk::AddFile(std::u16string_view path, Bytes content) {
  // Missing folders are made on the way, and a file that exists has its content replaced. The
  // capacity is not checked here.
  AddNode(Resolve(u"", path), false)->content = std::move(content);
}

void Disk::AddProgram(std::u16string_view path, Program program) {
  AddFile(path, ProgramFile(std::move(program)));
}

std::optional<Bytes> Disk::FileContent(std::u16string_view path) const {
  const auto found = nodes_.find(InCapitals(Resolve(u"", path)));
  if (found == nodes_.end() || found->second->is_folder) return std::nullopt;
  return found->second->content;
}

std::vector<std::u16string> Disk::FilePaths() const {
  std::vector<std::u16string> paths;
  for (const auto& [key, node] : nodes_) {
    if (!node->is_folder) paths.push_back(node->path);
  }
  return paths;
}

Bytes Disk::PathOf(std::u16string_view path) const {
  std::vector<PathNode> nodes = NodesOf(device_path_.data());
  nodes.push_back(
      {MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP, ToBytes(TerminatedBytes(std::u16string(path)))});
  return MakePath(nodes);
}

size_t Disk::FreeSpace() const {
  size_t used = 0;
  for (const auto& [key, node] : nodes_) used += node->content.size();
  // Files added directly can exceed the capacity, and without the limit the difference would wrap
  // to a huge number.
  return capacity - std::min(used, capacity);
}

EFI_STATUS Disk::CheckTransfer(uint32_t media_id, uint64_t block, size_t size) const {
  if (!media_.MediaPresent) return EFI_NO_MEDIA;
  if (media_id != media_.MediaId) return EFI_MEDIA_CHANGED;
  if (size % media_.BlockSize) return EFI_BAD_BUFFER_SIZE;
  // The block number is checked before it is multiplied, so a huge one cannot wrap round to an
  // offset inside the buffer.
  const bool inside = block <= media_.LastBlock && Holds(blocks_, block * media_.BlockSize, size);
  return inside ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

EFI_STATUS Disk::OnReadBlocks(uint32_t media_id, uint64_t block, size_t size, void* buffer) {
  const EFI_STATUS status = CheckTransfer(media_id, block, size);
  if (Failed(status)) return status;
  return CopyOut(Slice(ByteView(blocks_), block * media_.BlockSize, size), &size, buffer);
}

EFI_STATUS Disk::OnWriteBlocks(uint32_t media_id, uint64_t block, size_t size, const void* buffer) {
  if (media_.ReadOnly) return EFI_WRITE_PROTECTED;
  const EFI_STATUS status = CheckTransfer(media_id, block, size);
  if (Failed(status)) return status;
  std::copy_n(static_cast<const uint8_t*>(buffer), size, blocks_.data() + block * media_.BlockSize);
  return EFI_SUCCESS;
}

// An AHCI disk answers with its port.
EFI_STATUS Disk::OnWhichIde(uint32_t* channel, uint32_t* device) {
  if (!channel || !device) return EFI_INVALID_PARAMETER;
  *channel = port_;
  *device = 0;
  return EFI_SUCCESS;
}

EFI_STATUS Disk::OnIdentify(void* data, uint32_t* size) {
  const auto spell = [](std::span<char> field, const std::string& text) {
    // ATA text has the two characters of each 16-bit word swapped: AB1 is stored as "BA 1". Short
    // text is padded with spaces and long text cut, and the field's length must be even.
    for (size_t i = 0; i < field.size(); ++i) field[i ^ 1] = i < text.size() ? text[i] : ' ';
  };
  ATA_IDENTIFY_DATA identity{};
  spell(identity.SerialNo, serial);
  spell(identity.ModelName, model);
  // The caller learns the full length even when its buffer was too small, while `room` keeps the
  // size it offered.
  size_t room = std::exchange(*size, uint32_t{sizeof identity});
  return CopyOut(BytesOf(identity), &room, data);
}

EFI_STATUS Disk::OnOpenVolume(EFI_FILE_PROTOCOL** root) {
  // Through the protocol, as a file system's driver reads: the firmware may have locked the disk.
  if (const EFI_STATUS status = ReadBlocks(this, media_.MediaId, 0, 0, nullptr); Failed(status))
    return status;
  *root = Open(nodes_.at(u""), !media_.ReadOnly);
  return EFI_SUCCESS;
}

}  // namespace parlen::host
