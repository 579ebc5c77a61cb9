// A firmware volume, behind the firmware volume protocol: parsed from a real image, or put together
// by a test.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "host/binding.h"
#include "platform/bytes.h"
#include "uefi/storage.h"

namespace parlen::host {

struct Section {
  uint8_t type;
  Bytes data;
};

// Copies of a volume share the bytes of their files, so they are cheap.
class Volume : public EFI_FIRMWARE_VOLUME2_PROTOCOL {
 public:
  struct File {
    EFI_GUID name;
    uint8_t type;
    ByteView content;
    std::shared_ptr<const Bytes> storage;

    // The data of the `instance`-th section of a type.
    std::optional<ByteView> FindSection(uint8_t section_type, size_t instance = 0) const;
  };

  Volume();
  // Empty when `image` is no well-formed volume.
  static std::optional<Volume> Parse(Bytes image);
  // The driver's volume as the build made it.
  static const Volume& Built();

  // These replace a file of the same name.
  void AddFile(const EFI_GUID& name, const std::vector<Section>& sections,
               uint8_t type = EFI_FV_FILETYPE_FREEFORM);
  // A file with one raw section, as resources are.
  void AddResource(const EFI_GUID& name, ByteView data);
  void RemoveFile(const EFI_GUID& name);

  // Installs this very object in the running core.
  EFI_HANDLE Publish();
  EFI_HANDLE handle() const { return handle_; }

  const File* Find(const EFI_GUID& name) const;
  const std::vector<File>& files() const { return files_; }

 private:
  EFI_STATUS OnReadFile(const EFI_GUID* name, void** buffer, size_t* size, uint8_t* type,
                        uint32_t* attributes, uint32_t* authentication);
  EFI_STATUS OnReadSection(const EFI_GUID* name, uint8_t type, size_t instance, void** buffer,
                           size_t* size, uint32_t* authentication);
  EFI_STATUS OnGetNextFile(void* key, uint8_t* type, EFI_GUID* name, uint32_t* attributes,
                           size_t* size);

  std::vector<File> files_;
  Bytes device_path_;
  EFI_HANDLE handle_ = nullptr;
};

}  // namespace parlen::host
