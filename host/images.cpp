#include "host/images.h"

#include <deque>

#include "host/events.h"
#include "host/fault.h"
#include "host/handles.h"
#include "host/path_bytes.h"

namespace parlen::host {
namespace {

struct ProgramHeader {
  EFI_GUID signature = Guid("5D0B6E41-27C9-4F83-A1D6-93E7B40C58F2");
  uint32_t index = 0;
  uint32_t is_driver = false;
};

// Program files may outlive any core, so their programs are kept for the life of the process.
std::deque<Program>& Programs() {
  static std::deque<Program> programs;
  return programs;
}

// Where an image comes from: a device, and the rest of the path on it.
struct Source {
  EFI_HANDLE device = nullptr;
  const EFI_DEVICE_PATH_PROTOCOL* rest = nullptr;
};

template <typename Protocol>
Protocol* LocateSource(const EFI_DEVICE_PATH_PROTOCOL* path, Source& source) {
  Handles& handles = Handles::Instance();
  source.rest = path;
  if (Failed(handles.LocateDevicePath(&Protocol::kGuid, &source.rest, &source.device))) {
    return nullptr;
  }
  return handles.Find<Protocol>(source.device);
}

std::optional<Bytes> ReadFromVolume(EFI_FIRMWARE_VOLUME2_PROTOCOL& volume, const void* path) {
  const auto nodes = NodesOf(path);
  if (nodes.size() != 1 || nodes[0].subtype != MEDIA_PIWG_FW_FILE_DP) return std::nullopt;
  const EFI_GUID name = Load<EFI_GUID>(nodes[0].data).value_or(EFI_GUID{});
  Bytes start(sizeof(ProgramHeader));
  void* buffer = start.data();
  size_t size = start.size();
  uint32_t authentication = 0;
  const EFI_STATUS status =
      volume.ReadSection(&volume, &name, EFI_SECTION_PE32, 0, &buffer, &size, &authentication);
  return Failed(status) ? std::nullopt : std::optional(start);
}

std::optional<Bytes> ReadFromDisk(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL& disk, const void* path) {
  const std::u16string name = FileNameIn(path);
  EFI_FILE_PROTOCOL *root = nullptr, *file = nullptr;
  if (name.empty() || Failed(disk.OpenVolume(&disk, &root))) return std::nullopt;
  EFI_STATUS status = root->Open(root, &file, name.c_str(), EFI_FILE_MODE_READ, 0);
  root->Close(root);
  if (Failed(status)) return std::nullopt;
  Bytes start(sizeof(ProgramHeader));
  size_t size = start.size();
  status = file->Read(file, &size, start.data());
  file->Close(file);
  return Failed(status) ? std::nullopt : std::optional(start);
}

std::optional<Bytes> ReadFromLoader(EFI_LOAD_FILE_PROTOCOL& loader,
                                    const EFI_DEVICE_PATH_PROTOCOL* path, bool boot_policy) {
  size_t size = 0;
  if (loader.LoadFile(&loader, path, boot_policy, &size, nullptr) != EFI_BUFFER_TOO_SMALL) {
    return std::nullopt;
  }
  Bytes content(size);
  if (Failed(loader.LoadFile(&loader, path, boot_policy, &size, content.data()))) {
    return std::nullopt;
  }
  return content;
}

// At least the start of the file, which is all that a program file has.
std::optional<Bytes> ReadImage(const EFI_DEVICE_PATH_PROTOCOL* path, bool boot_policy,
                               Source& source) {
  if (auto* volume = LocateSource<EFI_FIRMWARE_VOLUME2_PROTOCOL>(path, source)) {
    return ReadFromVolume(*volume, source.rest);
  }
  if (auto* disk = LocateSource<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(path, source)) {
    return ReadFromDisk(*disk, source.rest);
  }
  if (auto* loader = LocateSource<EFI_LOAD_FILE_PROTOCOL>(path, source)) {
    return ReadFromLoader(*loader, source.rest, boot_policy);
  }
  return std::nullopt;
}

}  // namespace

Bytes ProgramFile(Program program, bool is_driver) {
  Programs().push_back(std::move(program));
  const uint32_t index = Programs().size() - 1;
  return ToBytes(BytesOf(ProgramHeader{.index = index, .is_driver = is_driver}));
}

Images::Images(EFI_SYSTEM_TABLE& system_table) : system_table_(system_table) {
  EFI_BOOT_SERVICES& services = *system_table.BootServices;
  BindService<&Images::Load>(services.LoadImage);
  BindService<&Images::Start>(services.StartImage);
  BindService<&Images::Unload>(services.UnloadImage);
  BindStatus<EFI_UNSUPPORTED>(services.Exit);
}

EFI_HANDLE Images::Add(Image image, EFI_HANDLE device, size_t file_path_offset) {
  auto owned = std::make_unique<Image>(std::move(image));
  EFI_LOADED_IMAGE_PROTOCOL& protocol = owned->protocol;
  protocol.SystemTable = &system_table_;
  protocol.DeviceHandle = device;
  protocol.FilePath =
      reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(&owned->path[file_path_offset]);
  protocol.ImageCodeType = owned->is_driver ? EfiBootServicesCode : EfiLoaderCode;
  protocol.ImageDataType = owned->is_driver ? EfiBootServicesData : EfiLoaderData;
  const EFI_HANDLE handle = Handles::Instance().Install(&protocol);
  images_[handle] = std::move(owned);
  return handle;
}

EFI_HANDLE Images::AddLinkedDriver(EFI_HANDLE volume, const EFI_GUID& file) {
  Image image;
  image.path = MakePath({{MEDIA_DEVICE_PATH, MEDIA_PIWG_FW_FILE_DP, ToBytes(BytesOf(file))}});
  image.is_driver = image.started = true;
  return Add(std::move(image), volume, 0);
}

EFI_STATUS Images::Load(bool boot_policy, EFI_HANDLE parent, const EFI_DEVICE_PATH_PROTOCOL* path,
                        const void* buffer, size_t size, EFI_HANDLE* handle) {
  if (!handle || !images_.contains(parent)) return EFI_INVALID_PARAMETER;
  if (Events::Instance().priority() > TPL_CALLBACK) Fault("LoadImage above TPL_CALLBACK");
  Source source{nullptr, path};
  std::optional<Bytes> content;
  if (buffer) {
    content = ToBytes({static_cast<const uint8_t*>(buffer), size});
  } else if (path) {
    content = ReadImage(path, boot_policy, source);
  }
  if (!content) return EFI_NOT_FOUND;
  const auto header = parlen::Load<ProgramHeader>(*content);
  if (!header || header->signature != ProgramHeader().signature) return EFI_UNSUPPORTED;

  Image image;
  image.protocol.ParentHandle = parent;
  image.path = MakePath(path ? NodesOf(path) : std::vector<PathNode>());
  image.program = Programs().at(header->index);
  image.is_driver = header->is_driver;
  const size_t rest_offset = path ? PathBody(path).size() - PathBody(source.rest).size() : 0;
  *handle = Add(std::move(image), source.device, rest_offset);
  return EFI_SUCCESS;
}

EFI_STATUS Images::Start(EFI_HANDLE handle, size_t* exit_data_size, char16_t** exit_data) {
  const auto found = images_.find(handle);
  if (found == images_.end() || found->second->started) return EFI_INVALID_PARAMETER;
  Image& image = *found->second;
  image.started = true;
  const ByteView options(static_cast<const uint8_t*>(image.protocol.LoadOptions),
                         image.protocol.LoadOptionsSize);
  started_.push_back({image.path, FileNameIn(image.path.data()), ToBytes(options)});
  const EFI_STATUS status = image.program(handle);
  if (exit_data_size) *exit_data_size = 0;
  if (exit_data) *exit_data = nullptr;
  if (!image.is_driver || Failed(status)) Unload(handle);
  return status;
}

EFI_STATUS Images::Unload(EFI_HANDLE handle) {
  if (!images_.erase(handle)) return EFI_INVALID_PARAMETER;
  Handles::Instance().Remove(handle);
  return EFI_SUCCESS;
}

}  // namespace parlen::host
