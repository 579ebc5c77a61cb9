#include "host/volume.h"

#include <algorithm>

#include "host/built_files.h"
#include "host/handles.h"
#include "host/path_bytes.h"
#include "host/pool.h"

namespace parlen::host {
namespace {

constexpr size_t kFileAlignment = 8;
constexpr size_t kSectionAlignment = 4;
constexpr uint8_t kErased = 0xFF;

size_t AlignUp(size_t offset, size_t alignment) {
  return (offset + alignment - 1) / alignment * alignment;
}

// Into the caller's buffer if there is one, else into a new one.
EFI_STATUS Deliver(ByteView data, void** buffer, size_t* size) {
  if (!*buffer) {
    *buffer = Pool::Instance().Duplicate(data);
    *size = data.size();
    return *buffer ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
  }
  const size_t copied = CopyBytes({static_cast<uint8_t*>(*buffer), *size}, data);
  *size = data.size();
  return copied < data.size() ? EFI_WARN_BUFFER_TOO_SMALL : EFI_SUCCESS;
}

}  // namespace

std::optional<ByteView> Volume::File::FindSection(uint8_t section_type, size_t instance) const {
  if (type == EFI_FV_FILETYPE_RAW) return std::nullopt;
  for (size_t at = 0; const auto header = Load<EFI_COMMON_SECTION_HEADER>(content, at);) {
    if (header->Size < sizeof *header || !Holds(content, at, header->Size)) break;
    if (header->Type == section_type && instance-- == 0) {
      return content.subspan(at + sizeof *header, header->Size - sizeof *header);
    }
    at = AlignUp(at + header->Size, kSectionAlignment);
  }
  return std::nullopt;
}

Volume::Volume() : EFI_FIRMWARE_VOLUME2_PROTOCOL{} {
  BindMethod<&Volume::OnReadFile>(ReadFile);
  BindMethod<&Volume::OnReadSection>(ReadSection);
  BindMethod<&Volume::OnGetNextFile>(GetNextFile);
  KeySize = sizeof(size_t);
}

std::optional<Volume> Volume::Parse(Bytes image) {
  const auto storage = std::make_shared<const Bytes>(std::move(image));
  const auto header = Load<EFI_FIRMWARE_VOLUME_HEADER>(*storage);
  if (!header || std::string_view(header->Signature, sizeof header->Signature) != "_FVH" ||
      header->FvLength > storage->size()) {
    return std::nullopt;
  }
  const ByteView bytes(storage->data(), header->FvLength);
  Volume volume;
  size_t at = AlignUp(header->HeaderLength, kFileAlignment);
  while (const auto file = Load<EFI_FFS_FILE_HEADER>(bytes, at)) {
    if (file->Type == kErased) break;
    if (file->Size < sizeof *file || !Holds(bytes, at, file->Size)) return std::nullopt;
    if (file->Type != EFI_FV_FILETYPE_FFS_PAD) {
      const ByteView content = bytes.subspan(at + sizeof *file, file->Size - sizeof *file);
      volume.files_.push_back({file->Name, file->Type, content, storage});
    }
    at = AlignUp(at + file->Size, kFileAlignment);
  }
  return volume;
}

const Volume& Volume::Built() {
  static const Volume volume = Parse(BuiltVolumeImage()).value();
  return volume;
}

EFI_HANDLE Volume::Publish() {
  Handles& handles = Handles::Instance();
  EFI_GUID name{};
  name.Data1 = handles.With(kGuid).size();
  device_path_ = MakePath({{MEDIA_DEVICE_PATH, MEDIA_PIWG_FW_VOL_DP, ToBytes(BytesOf(name))}});
  return handle_ = handles.Install(this, handles.Install(AsPath(device_path_)));
}

void Volume::AddFile(const EFI_GUID& name, const std::vector<Section>& sections, uint8_t type) {
  Bytes content;
  for (const Section& section : sections) {
    content.resize(AlignUp(content.size(), kSectionAlignment));
    const uint32_t size = sizeof(EFI_COMMON_SECTION_HEADER) + section.data.size();
    Append(content, BytesOf(EFI_COMMON_SECTION_HEADER{size, section.type}));
    Append(content, section.data);
  }
  const auto storage = std::make_shared<const Bytes>(std::move(content));
  RemoveFile(name);
  files_.push_back({name, type, *storage, storage});
}

void Volume::AddResource(const EFI_GUID& name, ByteView data) {
  AddFile(name, {{EFI_SECTION_RAW, ToBytes(data)}});
}

void Volume::RemoveFile(const EFI_GUID& name) {
  std::erase_if(files_, [name](const File& file) { return file.name == name; });
}

const Volume::File* Volume::Find(const EFI_GUID& name) const {
  const auto found = std::ranges::find(files_, name, &File::name);
  return found == files_.end() ? nullptr : &*found;
}

EFI_STATUS Volume::OnReadFile(const EFI_GUID* name, void** buffer, size_t* size, uint8_t* type,
                              uint32_t* attributes, uint32_t* authentication) {
  const File* file = Find(*name);
  if (!file) return EFI_NOT_FOUND;
  *type = file->type;
  *attributes = *authentication = 0;
  if (buffer) return Deliver(file->content, buffer, size);
  *size = file->content.size();
  return EFI_SUCCESS;
}

EFI_STATUS Volume::OnReadSection(const EFI_GUID* name, uint8_t type, size_t instance, void** buffer,
                                 size_t* size, uint32_t* authentication) {
  const File* file = Find(*name);
  const auto section = file ? file->FindSection(type, instance) : std::nullopt;
  if (!section) return EFI_NOT_FOUND;
  *authentication = 0;
  return Deliver(*section, buffer, size);
}

EFI_STATUS Volume::OnGetNextFile(void* key, uint8_t* type, EFI_GUID* name, uint32_t* attributes,
                                 size_t* size) {
  for (size_t& index = *static_cast<size_t*>(key); index < files_.size();) {
    const File& file = files_[index++];
    if (*type != EFI_FV_FILETYPE_ALL && *type != file.type) continue;
    *type = file.type;
    *name = file.name;
    *attributes = 0;
    *size = file.content.size();
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

}  // namespace parlen::host
